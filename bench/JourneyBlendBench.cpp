// How much of the screen a journey frame blends: the autopilot flies a run
// for a fixed number of frames, each drawn offscreen at 1280 x 720 on SDL's
// software renderer. "blended_screens" is the area of every draw that blends,
// in screens, beside "whole_screens", what the same pictures would blend each
// drawn whole. "frame_ms" is the renderer's frame; its floor "bare_ms" is the
// same draws replayed straight through SDL in the same run. Argument 1 draws
// as the game does; 0 draws every picture whole, as the game did before big
// pictures were cut in tiles.

#include <SDL.h>

#include <benchmark/benchmark.h>

#include <vector>

#include "GameRuntime.h"
#include "platform/Renderer.h"

namespace moonbrew
{
namespace
{

constexpr int kWarmUpFrames = 60;
constexpr int kFrames = 600; // ten seconds of flight
constexpr double kScreen = 1280.0 * 720.0;

// The listed draws of one frame, straight through SDL.
void DrawBare(SDL_Renderer& target, const std::vector<DrawCount::Blit>& blits)
{
    SDL_SetRenderDrawColor(&target, 0, 0, 0, 255);
    SDL_RenderClear(&target);
    for (const DrawCount::Blit& b : blits)
    {
        const SDL_FRect dest{b.dest[0], b.dest[1], b.dest[2], b.dest[3]};
        if (!b.texture)
        {
            SDL_SetRenderDrawBlendMode(&target, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(&target, b.rgba[0], b.rgba[1], b.rgba[2], b.rgba[3]);
            SDL_RenderFillRectF(&target, &dest);
            continue;
        }
        const SDL_Rect source{b.source[0], b.source[1], b.source[2], b.source[3]};
        SDL_SetTextureBlendMode(b.texture, b.blends ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(b.texture, b.rgba[0], b.rgba[1], b.rgba[2]);
        SDL_SetTextureAlphaMod(b.texture, b.rgba[3]);
        SDL_RenderCopyExF(&target, b.texture, &source, &dest, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(b.flip));
    }
    SDL_RenderFlush(&target);
}

void JourneyPixelsBlended(benchmark::State& state)
{
    bench::Flight flight;
    Log log;
    log.SetEchoToStderr(false);
    OffscreenCanvas canvas(log);
    canvas.GetRenderer().CutPictures(state.range(0) != 0);
    // Pictures are rasterised, and cut, in the first frames they are drawn:
    // the measured frames are the ones after.
    for (int i = 0; i < kWarmUpFrames; ++i)
    {
        flight.Frame();
        canvas.Draw(flight.ActiveScene());
    }
    DrawCount count;
    count.keepBlits = true;
    double drawing = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        if (flight.Over())
            flight.Restart();
        flight.Frame();
        count.blits.clear();
        canvas.GetRenderer().CountDraws(&count);
        const double start = bench::ThreadSeconds();
        canvas.Draw(flight.ActiveScene());
        const double drawn = bench::ThreadSeconds();
        canvas.GetRenderer().CountDraws(nullptr);
        DrawBare(canvas.Target(), count.blits);
        const double end = bench::ThreadSeconds();
        drawing += drawn - start;
        bare += end - drawn;
        state.SetIterationTime(drawn - start);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["blended_screens"] = count.blendedPixels / kScreen / frames;
    state.counters["copied_screens"] = count.copiedPixels / kScreen / frames;
    state.counters["whole_screens"] = count.wholePixels / kScreen / frames;
    state.counters["draws"] = static_cast<double>(count.draws) / frames;
    state.counters["frame_ms"] = 1000.0 * drawing / frames;
    state.counters["bare_ms"] = 1000.0 * bare / frames;
    state.counters["ratio"] = bare > 0.0 ? drawing / bare : 0.0;
}
BENCHMARK(JourneyPixelsBlended)
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moonbrew
