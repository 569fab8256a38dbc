#pragma once

#include <memory>

namespace moonbrew
{

class Runtime;

// Plays the journey like a player: it looks at what is on the screen (the
// witch, the trees and berries, the energy bar) and answers only with taps,
// queued as a press and, on the next frame, its release. It taps the
// tap-to-start control first, then keeps the witch clear of the trees, the
// brambles and the poisonous berries, and steers her into the good berries
// when the energy needs them. In every other scene it does nothing.
//
// How it decides: before each frame it tries "tap now" and "wait" against the
// way ahead that the screen shows (up to 2.4 s of flight, each choice followed
// by simple habits such as "tap whenever she is below height h") and keeps
// whichever leads to the best flight: no crash first, then berries, then room
// to manoeuvre (see AutopilotFlight.h). The physics being deterministic, it
// then flies the chosen flight on for up to a third of a second without
// trying again, until she strays from it or something new comes into view.
class Autopilot
{
public:
    explicit Autopilot(Runtime& runtime);
    ~Autopilot();
    Autopilot(const Autopilot&) = delete;
    Autopilot& operator=(const Autopilot&) = delete;

    // Call before every frame (the headless driver's frame hook, the window's).
    void BeforeFrame();

private:
    struct Memory;

    void Meet();
    void Look();
    void LookAtWitch(int steps);
    void LookAtWorld(long long ran, float dt);
    bool ShouldTap();
    void Press(float x, float y);
    void Release();

    Runtime& runtime;
    std::unique_ptr<Memory> memory;
};

} // namespace moonbrew
