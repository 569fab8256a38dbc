#include "platform/Input.h"

#include <algorithm>

namespace moonbrew
{

bool Input::KeyPressedThisFrame(const std::string& key) const
{
    return std::find(keysThisFrame.begin(), keysThisFrame.end(), key) != keysThisFrame.end();
}

std::vector<InputEvent> Input::BeginFrame()
{
    std::vector<InputEvent> raw;
    raw.swap(pending);
    // Space and return press the primary pointer at the centre of the screen
    // (the journey can be played from a keyboard); it is released next frame.
    // While the pointer is held (an item being dragged) a key is only a key:
    // it must not take the press away from what the pointer holds.
    std::vector<InputEvent> events;
    bool holding = held;
    for (InputEvent& e : raw)
    {
        if (e.kind == InputEvent::Kind::PointerDown)
            holding = true;
        else if (e.kind == InputEvent::Kind::PointerUp)
            holding = false;
        else if (e.kind == InputEvent::Kind::Key && (e.key == "space" || e.key == "return") && !holding)
        {
            const Vec2 centre{kCanvasSize.x / 2, kCanvasSize.y / 2};
            events.push_back({InputEvent::Kind::PointerDown, centre, {}});
            pending.push_back({InputEvent::Kind::PointerUp, centre, {}});
            holding = true;
            continue;
        }
        events.push_back(std::move(e));
    }
    pressedThisFrame = false;
    releasedThisFrame = false;
    keysThisFrame.clear();
    for (const InputEvent& e : events)
    {
        switch (e.kind)
        {
        case InputEvent::Kind::PointerDown:
            position = e.position;
            held = true;
            pressedThisFrame = true;
            break;
        case InputEvent::Kind::PointerMove:
            position = e.position;
            break;
        case InputEvent::Kind::PointerUp:
            position = e.position;
            held = false;
            releasedThisFrame = true;
            break;
        case InputEvent::Kind::Key:
            keysThisFrame.push_back(e.key);
            break;
        }
    }
    return events;
}

} // namespace moonbrew
