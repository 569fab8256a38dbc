#include "GameRuntime.h"
#include "autopilot/Autopilot.h"
#include "platform/HeadlessDriver.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "shell/SceneLoading.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace moonbrew
{
namespace
{

// The journey in the headless runtime with the autopilot at the controls: a
// run that ends (a crash, or the energy gone) is started again, so every
// measured frame is a frame of flight.
class Flight
{
public:
    Flight() { Restart(); }

    // One frame as the headless driver runs it: the autopilot, then the frame.
    void Frame()
    {
        Choose();
        Run();
    }
    void Choose() { pilot->BeforeFrame(); }
    void Run() { runtime->Frame(HeadlessDriver::kFrame); }
    bool Over() const { return !witch->ActiveInTree(); }
    void Restart()
    {
        runtime->Boot(scenes::kJourney);
        pilot = std::make_unique<Autopilot>(*runtime);
        witch = runtime->ActiveScene()->FindByName("Witch");
        // Past the tap to start, into the flight.
        for (int i = 0; i < 30; ++i)
            Frame();
    }

private:
    bench::GameRuntime game;
    std::unique_ptr<Runtime>& runtime = game.runtime;
    std::unique_ptr<Autopilot> pilot;
    SceneObject* witch = nullptr;
};

// One journey frame: the autopilot's choice, the controller, the chunks, the
// parallax, physics and triggers. The counter tells how many seconds of flight
// the headless runtime simulates in one second; its floor is the rate of the
// same frames without the autopilot's choices, timed in the same run.
void JourneyFrameWithAutopilot(benchmark::State& state)
{
    Flight flight;
    long long frames = 0;
    double framesAlone = 0.0;
    for (auto _ : state)
    {
        if (flight.Over())
        {
            state.PauseTiming();
            flight.Restart();
            state.ResumeTiming();
        }
        flight.Choose();
        const double start = bench::ThreadSeconds();
        flight.Run();
        framesAlone += bench::ThreadSeconds() - start;
        ++frames;
    }
    const double flown = static_cast<double>(frames) * HeadlessDriver::kFrame;
    state.counters["flight_seconds_per_second"] = benchmark::Counter(flown, benchmark::Counter::kIsRate);
    state.counters["without_autopilot"] = flown / framesAlone;
}
BENCHMARK(JourneyFrameWithAutopilot)->Unit(benchmark::kMicrosecond);

// The autopilot's share of a frame: reading the screen and trying its choices.
void AutopilotChoice(benchmark::State& state)
{
    Flight flight;
    for (auto _ : state)
    {
        flight.Choose();
        state.PauseTiming();
        flight.Run();
        if (flight.Over())
            flight.Restart();
        state.ResumeTiming();
    }
}
BENCHMARK(AutopilotChoice)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moonbrew
