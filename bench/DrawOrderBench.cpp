// What working out the draw order costs in the journey: once for the world and
// once for the screen each frame, and again for every pointer event's hit test.

#include <benchmark/benchmark.h>

#include "GameRuntime.h"
#include "platform/HeadlessDriver.h"
#include "platform/Scene.h"
#include "shell/SceneLoading.h"

namespace moonbrew
{
namespace
{

void JourneyDrawOrderAndHitTest(benchmark::State& state)
{
    bench::GameRuntime game;
    Runtime& runtime = *game.runtime;
    runtime.Boot(scenes::kJourney);
    for (int i = 0; i < 60; ++i)
        runtime.Frame(HeadlessDriver::kFrame);
    const Scene& scene = *runtime.ActiveScene();
    size_t drawn = 0;
    for (auto _ : state)
    {
        drawn = scene.WorldDrawOrder().size() + scene.ScreenDrawOrder().size();
        benchmark::DoNotOptimize(scene.HitTest({640.0f, 300.0f}));
    }
    state.counters["objects_drawn"] = static_cast<double>(drawn);
}
BENCHMARK(JourneyDrawOrderAndHitTest)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moonbrew
