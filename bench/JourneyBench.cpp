#include "GameRuntime.h"
#include "platform/HeadlessDriver.h"

#include <benchmark/benchmark.h>

namespace moonbrew
{
namespace
{

// One journey frame: the autopilot's choice, the controller, the chunks, the
// parallax, physics and triggers. The counter tells how many seconds of flight
// the headless runtime simulates in one second; its floor is the rate of the
// same frames without the autopilot's choices, timed in the same run.
void JourneyFrameWithAutopilot(benchmark::State& state)
{
    bench::Flight flight;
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
    bench::Flight flight;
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
