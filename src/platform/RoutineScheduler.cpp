/*
 * Keeps suspended coroutines and delayed calls in two lists, each entry tagged with its owner.
 * Start runs a routine to its first wait and keeps it only if unfinished; Run then advances
 * routines before calls, both judged by the same held-back time. The scheduler owns the coroutine
 * frames it keeps and destroys them on completion, Forget or Clear.
 */
#include "platform/RoutineScheduler.h"

#include "platform/Clock.h"

namespace moonbrew
{

RoutineScheduler::~RoutineScheduler()
{
    Clear();
}

double RoutineScheduler::Now() const
{
    // With the clock at 12 and 2 seconds held this gives 10, so a wait due at 10.5 still has 0.5
    // to go.
    return clock.Time() - heldTime;
}

long long RoutineScheduler::Frame() const
{
    return clock.FrameCount();
}

void RoutineScheduler::Start(Behaviour& owner, Routine routine)
{
    Routine::Handle handle = routine.Release();
    if (!handle)
        return;
    // Set before the first resume, because a wait reads the scheduler from the promise.
    handle.promise().scheduler = this;
    handle.resume();
    if (handle.done())
    {
        // The final suspend keeps a finished coroutine's frame alive until it is destroyed
        // explicitly.
        handle.destroy();
        return;
    }
    routines.push_back({handle, &owner});
}

void RoutineScheduler::Invoke(Behaviour& owner, std::function<void()> call, float seconds)
{
    calls.push_back({&owner, Now() + seconds, Frame(), std::move(call)});
}

void RoutineScheduler::Run()
{
    // Routines started while this runs have already made their first step;
    // they are not visited until the next frame.
    const size_t count = routines.size();
    for (size_t i = 0; i < count; ++i)
    {
        Routine::Handle h = routines[i].handle;
        if (!h || h.done())
            continue;
        const auto& p = h.promise();
        if (Frame() < p.resumeFrame || Now() < p.resumeAt)
            continue;
        h.resume();
    }
    std::erase_if(routines,
                  [](Entry& e)
                  {
                      if (e.handle && !e.handle.done())
                          return false;
                      if (e.handle)
                          e.handle.destroy();
                      return true;
                  });

    std::vector<Call> due;
    std::erase_if(calls,
                  [&](Call& c)
                  {
                      // A call set in frame 7 runs in frame 8 at the earliest, even with 0
                      // seconds.
                      if (Frame() <= c.setInFrame || Now() < c.due)
                          return false;
                      // Moved out first, so a call that invokes another does not change the list
                      // being walked.
                      due.push_back(std::move(c));
                      return true;
                  });
    for (Call& c : due)
        c.call();
}

void RoutineScheduler::Forget(const Behaviour& owner)
{
    std::erase_if(routines,
                  [&](Entry& e)
                  {
                      if (e.owner != &owner)
                          return false;
                      if (e.handle)
                          e.handle.destroy();
                      return true;
                  });
    std::erase_if(calls, [&](const Call& c) { return c.owner == &owner; });
}

void RoutineScheduler::Clear()
{
    for (Entry& e : routines)
        if (e.handle)
            e.handle.destroy();
    routines.clear();
    calls.clear();
}

} // namespace moonbrew
