// The game's peak memory while it plays a journey with a sound device, against
// a bare SDL program that opens the same sound device, window and renderer and
// loads the same pictures as textures.
//
// The game is the real program, `moonbrew` beside this benchmark, run in a
// window (under Xvfb, or SDL_VIDEODRIVER=dummy when there is no display) with
// SDL's disk audio driver writing to /dev/null, the autopilot flying the
// journey for the argument's seconds. It runs twice: the first start
// rasterises its art into an empty cache, the later start reads it from there.
// The cache's order file then lists exactly the rasters the journey drew
// (the cache holds more: the other scenes' art, made on disk while the
// journey plays); the bare program uploads every one of them. The bare program is this
// same benchmark started again with an environment variable set, so that each
// figure is the peak (VmHWM) of a fresh process of its own.

#include <SDL.h>
#include <SDL_mixer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

constexpr const char* kBareArtVariable = "MOONBREW_BARE_PEAK_ART";
constexpr const char* kBareOutVariable = "MOONBREW_BARE_PEAK_OUT";

// VmHWM of a process, in KiB; 0 once it has gone.
long PeakKiB(const std::string& status)
{
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// ---- The bare program ---------------------------------------------------------------------

// A raster of the game's art cache: a short header, then the pixels row by
// row, 4 bytes each.
struct RasterHeader
{
    char magic[8];
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t format;
};

SDL_Texture* UploadRaster(SDL_Renderer* renderer, const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    RasterHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) || SDL_BYTESPERPIXEL(header.format) != 4)
        return nullptr;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, header.format);
    if (!surface)
        return nullptr;
    for (int y = 0; y < height; ++y)
        in.read(static_cast<char*>(surface->pixels) + y * surface->pitch,
                static_cast<std::streamsize>(width) * 4);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

// The window, renderer and sound device as the game opens them, every raster
// uploaded and drawn for a second of frames; writes its own peak into `out`.
int RunBare(const fs::path& art, const fs::path& out)
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_GAMECONTROLLER) != 0 ||
        Mix_OpenAudio(44100, AUDIO_S16SYS, 1, 1024) != 0)
        return 1;
    Mix_AllocateChannels(32);
    SDL_Window* window = SDL_CreateWindow("Bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (window && !renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer)
        return 1;
    // The rasters the game drew, as its cache's order file lists them; the
    // cache also holds the other scenes' art, made on disk but never shown.
    std::vector<std::string> drawn;
    std::ifstream order(art / "order.txt");
    long long frame = 0;
    std::string file;
    while (order >> frame >> file)
        if (std::find(drawn.begin(), drawn.end(), file) == drawn.end())
            drawn.push_back(file);
    std::vector<SDL_Texture*> textures;
    for (const std::string& name : drawn)
        if (SDL_Texture* texture = UploadRaster(renderer, art / name))
            textures.push_back(texture);
    for (int frame = 0; frame < 60; ++frame)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
        }
        SDL_RenderClear(renderer);
        for (SDL_Texture* texture : textures)
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    std::ofstream(out) << PeakKiB("/proc/self/status") << '\n';
    for (SDL_Texture* texture : textures)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    Mix_CloseAudio();
    SDL_Quit();
    return 0;
}

// Started with the variables set, this program is the bare program and
// nothing else: it never reaches the benchmarks.
[[maybe_unused]] const bool kIsBareChild = []
{
    const char* art = std::getenv(kBareArtVariable);
    const char* out = std::getenv(kBareOutVariable);
    if (art && out)
        std::_Exit(RunBare(art, out));
    return false;
}();

// ---- Running the children -----------------------------------------------------------------

// The environment of this process with `extra` (NAME=value) put first.
std::vector<std::string> Environment(const std::vector<std::string>& extra)
{
    std::vector<std::string> all = extra;
    for (char** entry = environ; *entry; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (std::none_of(extra.begin(), extra.end(),
                         [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; }))
            all.push_back(text);
    }
    return all;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts a program with its output discarded; its peak is read off /proc
// while it runs, until it ends by itself or `seconds` have passed (then it is
// asked to quit).
std::optional<long> PeakOf(std::vector<std::string> arguments, std::vector<std::string> environment,
                           double seconds)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto argv = Pointers(arguments);
    auto envp = Pointers(environment);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return std::nullopt;
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long peak = 0;
    bool asked = false;
    int result = 0;
    while (waitpid(pid, &result, WNOHANG) == 0)
    {
        peak = std::max(peak, PeakKiB(status));
        if (!asked && std::chrono::steady_clock::now() >= until)
        {
            kill(pid, SIGTERM);
            asked = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return peak;
}

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

void PeakMemoryWithSoundAgainstBareSdl(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const fs::path game = self.parent_path() / "moonbrew";
    const fs::path folder = fs::temp_directory_path() / ("moonbrew-bench-peak-" + std::to_string(getpid()));
    const fs::path art = folder / "cache" / "moonbrew" / "art";
    std::vector<std::string> sound = {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                                      "XDG_CACHE_HOME=" + (folder / "cache").string()};
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER"))
        sound.push_back("SDL_VIDEODRIVER=dummy");
    std::vector<double> first, later, bare;
    for (auto _ : state)
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        const auto play = [&]
        {
            return PeakOf({game.string(), "--windowed", "--scene", "2", "--autopilot", "--seed", "7",
                           "--data-dir", (folder / "data").string()},
                          Environment(sound), seconds);
        };
        const auto firstStart = play();
        const auto laterStart = play();
        std::vector<std::string> bareEnvironment = sound;
        bareEnvironment.push_back(std::string(kBareArtVariable) + "=" + art.string());
        bareEnvironment.push_back(std::string(kBareOutVariable) + "=" + (folder / "bare.txt").string());
        PeakOf({self.string()}, Environment(bareEnvironment), 60.0);
        long barePeak = 0;
        std::ifstream(folder / "bare.txt") >> barePeak;
        std::ifstream log(folder / "data" / "moonbrew.log");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        if (text.find("no sound device") != std::string::npos ||
            text.find("could not open a window") != std::string::npos)
        {
            state.SkipWithError("the game found no sound device or no window");
            break;
        }
        if (!firstStart || !laterStart || barePeak == 0)
        {
            state.SkipWithError("a child program could not be run");
            break;
        }
        first.push_back(MiB(*firstStart));
        later.push_back(MiB(*laterStart));
        bare.push_back(MiB(barePeak));
    }
    fs::remove_all(folder);
    if (bare.empty())
        return;
    const auto median = [](std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["first_start_mib"] = median(first);
    state.counters["later_start_mib"] = median(later);
    state.counters["bare_mib"] = median(bare);
    state.counters["ratio_first"] = median(first) / median(bare);
    state.counters["ratio_later"] = median(later) / median(bare);
}
BENCHMARK(PeakMemoryWithSoundAgainstBareSdl)->Arg(20)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
} // namespace moonbrew
