#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/Routine.h"

namespace moonbrew
{

class Behaviour;
class Clock;

// Runs the timed routines and delayed calls of one scene.
class RoutineScheduler
{
public:
    explicit RoutineScheduler(const Clock& clock) : clock(clock) {}
    ~RoutineScheduler();

    double Now() const;
    long long Frame() const;

    // While the scene is held its time stands still: frames go on (a routine
    // waiting for the next frame resumes) but no timed wait or delayed call
    // comes due.
    void Hold(float seconds) { heldTime += seconds; }

    void Start(Behaviour& owner, Routine routine);
    void Invoke(Behaviour& owner, std::function<void()> call, float seconds);
    // Resumes every routine whose wait is over and runs the calls that are due.
    void Run();
    // Ends everything the behaviour owns.
    void Forget(const Behaviour& owner);
    void Clear();

    size_t RoutineCount() const { return routines.size(); }

private:
    struct Entry
    {
        Routine::Handle handle;
        Behaviour* owner;
    };
    struct Call
    {
        Behaviour* owner;
        double due;
        long long setInFrame;
        std::function<void()> call;
    };
    const Clock& clock;
    double heldTime = 0.0;
    std::vector<Entry> routines;
    std::vector<Call> calls;
};

} // namespace moonbrew
