#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace moonbrew
{

class RoutineScheduler;

// A timed routine: a coroutine that waits a number of seconds or one frame
// between its steps. Start one with Behaviour::StartRoutine; it runs at once
// up to its first wait, is resumed by the scene's frame loop, and ends when it
// returns or when its owner is destroyed.
//
//     Routine GameController::RedAlert()
//     {
//         redAlertBG->color = redOpaq;
//         co_await WaitSeconds(0.02f);
//         redAlertBG->color = redTrans;
//     }
class Routine
{
public:
    struct promise_type
    {
        RoutineScheduler* scheduler = nullptr;
        double resumeAt = 0.0;     // game time at which the wait is over
        long long resumeFrame = 0; // first frame in which it may resume

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&&) = delete;
    Routine(const Routine&) = delete;
    ~Routine()
    {
        if (handle)
            handle.destroy();
    }

    // Hands the coroutine to the scheduler, which destroys it when it is done.
    Handle Release() { return std::exchange(handle, {}); }

private:
    explicit Routine(Handle h) : handle(h) {}
    Handle handle;
};

// Waits at least this many seconds of game time; the routine resumes in the
// first frame after the wait in which the time has passed (never in the same
// frame, even for 0 seconds).
struct WaitSeconds
{
    explicit WaitSeconds(float s) : seconds(s) {}
    float seconds;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct WaitFrame
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const;
    void await_resume() const noexcept {}
};

} // namespace moonbrew
