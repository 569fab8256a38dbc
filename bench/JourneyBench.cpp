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
// same frames without the autopilot's choices, timed in the same run. Reading
// the thread's clock costs about a microsecond here, as much as a tenth of a
// frame, so only every 31st frame is timed for the floor (31 is prime to the
// six frames in which the physics steps five times).
void JourneyFrameWithAutopilot(benchmark::State& state)
{
    constexpr long long kTimedEvery = 31;
    bench::Flight flight;
    long long frames = 0;
    long long timedFrames = 0;
    double timedSeconds = 0.0;
    for (auto _ : state)
    {
        if (flight.Over())
        {
            state.PauseTiming();
            flight.Restart();
            state.ResumeTiming();
        }
        flight.Choose();
        if (frames++ % kTimedEvery == 0)
        {
            const double start = bench::ThreadSeconds();
            flight.Run();
            timedSeconds += bench::ThreadSeconds() - start;
            ++timedFrames;
        }
        else
            flight.Run();
    }
    const double flown = static_cast<double>(frames) * HeadlessDriver::kFrame;
    state.counters["flight_seconds_per_second"] = benchmark::Counter(flown, benchmark::Counter::kIsRate);
    state.counters["without_autopilot"] =
        static_cast<double>(timedFrames) * HeadlessDriver::kFrame / timedSeconds;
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
