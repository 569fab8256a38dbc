#pragma once

namespace moonbrew
{

// The frame clock: the duration of the current frame and the game time since
// the program started, both in seconds. Physics runs at a fixed step.
class Clock
{
public:
    static constexpr float kPhysicsStep = 0.02f;
    // A frame longer than this (a stall, a debugger pause) counts as this long,
    // so the simulation does not take a burst of catch-up steps.
    static constexpr float kMaxFrame = 0.1f;

    float DeltaTime() const { return deltaTime; }
    double Time() const { return time; }
    long long FrameCount() const { return frameCount; }

    // Starts a frame of the given real duration (clamped) and returns the
    // duration the frame will use.
    float BeginFrame(float seconds)
    {
        deltaTime = seconds < 0.0f ? 0.0f : (seconds > kMaxFrame ? kMaxFrame : seconds);
        time += deltaTime;
        ++frameCount;
        return deltaTime;
    }

private:
    float deltaTime = 0.0f;
    double time = 0.0;
    long long frameCount = 0;
};

} // namespace moonbrew
