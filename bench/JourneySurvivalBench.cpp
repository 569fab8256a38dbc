#include "autopilot/Autopilot.h"
#include "audio/Sounds.h"
#include "content/Scenes.h"
#include "journey/GameController.h"
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "shell/SceneLoading.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace moonbrew
{
namespace
{

// How long the autopilot survives, and what ends its runs: a fair forest ends
// a perfect player's run by energy at the top speed, not by a wall of trees.
struct RunEnd
{
    double seconds = 0.0;
    bool outOfEnergy = false;
};

RunEnd FlyOneRun(std::uint64_t seed)
{
    constexpr double kLongest = 400.0;
    Log log;
    log.SetEchoToStderr(false);
    auto prefs = PreferenceStore::InMemory(log);
    AudioLibrary audio;
    RegisterSounds(audio);
    SilentAudioDevice device;
    Runtime runtime(log, *prefs, audio, device, seed);
    RegisterScenes(runtime.Loader());
    runtime.Boot(scenes::kJourney);
    Autopilot pilot(runtime);
    SceneObject* witch = runtime.ActiveScene()->FindByName("Witch");
    auto* gc = runtime.ActiveScene()->FindByName("GameController")->Get<GameController>();
    RunEnd end;
    while (witch->ActiveInTree() && end.seconds < kLongest)
    {
        pilot.BeforeFrame();
        runtime.Frame(HeadlessDriver::kFrame);
        if (!gc->tapToStart->Object().ActiveFlag())
            end.seconds += HeadlessDriver::kFrame;
        end.outOfEnergy = gc->energyBar->FillAmount() <= 0.0f;
    }
    return end;
}

// Twenty seeded runs of the autopilot: the shortest, the mean and the longest
// flight in seconds, and how many of the runs ended with the energy gone.
void JourneyAutopilotSurvival(benchmark::State& state)
{
    constexpr int kSeeds = 20;
    std::vector<RunEnd> ends;
    for (auto _ : state)
    {
        ends.clear();
        for (int seed = 1; seed <= kSeeds; ++seed)
            ends.push_back(FlyOneRun(static_cast<std::uint64_t>(seed)));
    }
    double sum = 0.0, shortest = 1e9, longest = 0.0;
    int byEnergy = 0;
    for (const RunEnd& e : ends)
    {
        sum += e.seconds;
        shortest = std::min(shortest, e.seconds);
        longest = std::max(longest, e.seconds);
        byEnergy += e.outOfEnergy ? 1 : 0;
    }
    state.counters["survival_min_s"] = shortest;
    state.counters["survival_mean_s"] = sum / kSeeds;
    state.counters["survival_max_s"] = longest;
    state.counters["ended_by_energy"] = byEnergy;
    state.counters["ended_by_hazard"] = kSeeds - byEnergy;
    for (size_t i = 0; i < ends.size(); ++i)
        std::printf("seed %2zu: %6.1f s, %s\n", i + 1, ends[i].seconds,
                    ends[i].outOfEnergy ? "energy" : "hazard");
}
BENCHMARK(JourneyAutopilotSurvival)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
} // namespace moonbrew
