// What the start of the game costs: from nothing to the first presented frame
// of the intro in a window, against a bare SDL program that opens the same
// window and presents one cleared frame, and the longest frame after the
// first while the intro hands over to the menu (a frame takes at least 1/60 s,
// as the window waits out the rest). Both use whatever video driver SDL finds
// (run it under Xvfb, or with SDL_VIDEODRIVER=dummy). With the argument 1 the
// art cache on disk is filled by a start before the measured one, as on every
// start after the first.

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "GameRuntime.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Window.h"
#include "shell/SceneTable.h"

namespace moonbrew
{
namespace
{

using BenchClock = std::chrono::steady_clock;

double Milliseconds(BenchClock::time_point from, BenchClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

constexpr int kHandOverFrames = 300; // the intro, the menu's arrival, a second of menu

struct StartTimes
{
    double firstFrame = 0.0;
    double longestLater = 0.0;
    std::vector<double> later; // every frame after the first
};

// The game as main() starts it: sounds, runtime, scenes, the intro booted,
// then the window, until the menu has been up for a while.
StartTimes StartTheGame(const std::filesystem::path& artCache)
{
    StartTimes times;
    const auto start = BenchClock::now();
    bench::GameRuntime game;
    Runtime& runtime = *game.runtime;
    runtime.Boot(scenes::kIntro);
    int frames = 0;
    auto last = start;
    WindowOptions options;
    options.artCache = artCache;
    options.nextScenes = {scenes::kMenu};
    options.frameHook = [&]
    {
        // Called before each frame: the one before has been presented.
        const auto now = BenchClock::now();
        if (frames == 1)
            times.firstFrame = Milliseconds(start, now);
        else if (frames > 1)
        {
            times.longestLater = std::max(times.longestLater, Milliseconds(last, now));
            times.later.push_back(Milliseconds(last, now));
        }
        last = now;
        if (++frames > kHandOverFrames)
            runtime.Platform().Quit();
    };
    // Should the window never run its frames (a display that leaves it in
    // the background), the start is given up after a while.
    SDL_InitSubSystem(SDL_INIT_TIMER);
    const SDL_TimerID giveUp = SDL_AddTimer(
        30000,
        [](Uint32, void*) -> Uint32
        {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return 0;
        },
        nullptr);
    RunWindow(runtime, game.log, options);
    SDL_RemoveTimer(giveUp);
    return times;
}

// A bare SDL program: the same window and renderer, one cleared frame presented.
double BareFirstPresent()
{
    const auto start = BenchClock::now();
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    const double ms = Milliseconds(start, BenchClock::now());
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ms;
}

void StartToFirstFrameAndHandOver(benchmark::State& state)
{
    const bool warm = state.range(0) == 1;
    const std::filesystem::path cache =
        std::filesystem::temp_directory_path() / ("moonbrew-bench-art-" + std::to_string(getpid()));
    std::filesystem::remove_all(cache);
    if (warm)
        StartTheGame(cache);
    // Windows open at very different speeds from one try to the next: the
    // middle of the tries is reported.
    const auto median = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> first, longest, bare, typical;
    for (auto _ : state)
    {
        if (!warm)
        {
            state.PauseTiming();
            std::filesystem::remove_all(cache);
            state.ResumeTiming();
        }
        const StartTimes game = StartTheGame(warm ? cache : std::filesystem::path());
        bare.push_back(BareFirstPresent());
        if (game.longestLater == 0.0)
        {
            state.SkipWithError("the window ran no frames");
            break;
        }
        first.push_back(game.firstFrame);
        longest.push_back(game.longestLater);
        typical.push_back(median(game.later));
    }
    std::filesystem::remove_all(cache);
    if (first.empty())
        return;
    // Beside the longest frame, an ordinary one of the same display.
    state.counters["median_later_frame_ms"] = median(typical);
    state.counters["first_frame_ms"] = median(first);
    state.counters["bare_first_present_ms"] = median(bare);
    state.counters["ratio"] = median(first) / median(bare);
    state.counters["longest_later_frame_ms"] = median(longest);
}
BENCHMARK(StartToFirstFrameAndHandOver)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moonbrew
