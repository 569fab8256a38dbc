#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"

namespace moonbrew
{

// Raw input as the window or the headless driver feeds it. Positions are in
// logical canvas pixels (1280 x 720, y down).
struct InputEvent
{
    enum class Kind
    {
        PointerDown,
        PointerMove,
        PointerUp,
        Key
    };
    Kind kind;
    Vec2 position;
    std::string key; // for Key: "space", "return", "escape", ...
};

// What the game reads of the input in the current frame.
class Input
{
public:
    static constexpr Vec2 kCanvasSize{1280.0f, 720.0f};

    // The primary pointer (first touch or left mouse button) went down in this frame.
    bool PrimaryPressedThisFrame() const { return pressedThisFrame; }
    bool PrimaryReleasedThisFrame() const { return releasedThisFrame; }
    bool PrimaryHeld() const { return held; }
    Vec2 PointerPosition() const { return position; }
    bool KeyPressedThisFrame(const std::string& key) const;

    // Feeding, from the window or the driver; events take effect in the next frame.
    void Queue(InputEvent event) { pending.push_back(std::move(event)); }
    bool HasQueued() const { return !pending.empty(); }
    // Starts a frame: the queued events become this frame's events.
    std::vector<InputEvent> BeginFrame();

private:
    std::vector<InputEvent> pending;
    std::vector<std::string> keysThisFrame;
    Vec2 position{kCanvasSize.x / 2, kCanvasSize.y / 2};
    bool held = false;
    bool pressedThisFrame = false;
    bool releasedThisFrame = false;
};

} // namespace moonbrew
