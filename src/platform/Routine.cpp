/*
 * Each wait stores a time and a frame in the routine's promise, and RoutineScheduler::Run resumes
 * it once both are reached.
 */
#include "platform/Routine.h"

#include "platform/RoutineScheduler.h"

namespace moonbrew
{

void WaitSeconds::await_suspend(Routine::Handle handle) const
{
    auto& p = handle.promise();
    p.resumeAt = p.scheduler->Now() + seconds;
    p.resumeFrame = p.scheduler->Frame() + 1;
}

void WaitFrame::await_suspend(Routine::Handle handle) const
{
    auto& p = handle.promise();
    p.resumeAt = p.scheduler->Now();
    p.resumeFrame = p.scheduler->Frame() + 1;
}

} // namespace moonbrew
