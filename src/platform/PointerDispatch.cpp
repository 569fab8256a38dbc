#include "platform/PointerDispatch.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "platform/AudioDevice.h"
#include "platform/Behaviour.h"
#include "platform/Scene.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

// Returns whether there was one.
template <class F>
bool ForEachHandler(SceneObject& o, F&& f)
{
    // A handler may add components; walk a snapshot.
    std::vector<Component*> comps;
    for (const auto& c : o.Components())
        comps.push_back(c.get());
    bool any = false;
    for (Component* c : comps)
        if (auto* h = dynamic_cast<PointerHandler*>(c); h && c->IsLive())
        {
            any = true;
            f(*h);
        }
    return any;
}

bool HasPointerReceiver(const SceneObject& o)
{
    for (const auto& c : o.Components())
    {
        if (!c->IsLive())
            continue;
        if (dynamic_cast<Button*>(c.get()) || dynamic_cast<Toggle*>(c.get()) ||
            dynamic_cast<PointerHandler*>(c.get()))
            return true;
    }
    return false;
}

} // namespace

void PointerDispatch::Handle(const std::vector<InputEvent>& events)
{
    pressedBesideControls = false;
    // A press in the frame in which an earlier event held the scene (a key
    // that opened the pause) was aimed at what the player saw then: it
    // reaches nothing, least of all the panel that has just opened.
    const bool heldBefore = scene.Held();
    for (const InputEvent& e : events)
    {
        if (e.kind != InputEvent::Kind::Key)
            pointerAt = e.position;
        switch (e.kind)
        {
        case InputEvent::Kind::PointerDown:
            if (held)
                Release(e.position, false);
            held = true;
            if (!heldBefore && scene.Held())
                pressTarget = nullptr;
            else
                Press(e.position);
            break;
        case InputEvent::Kind::PointerMove:
            if (held)
                Drag(e.position);
            UpdateHover(e.position, pressTarget);
            break;
        case InputEvent::Kind::PointerUp:
            held = false;
            Release(e.position, true);
            UpdateHover(e.position, nullptr);
            break;
        case InputEvent::Kind::Key:
            if (e.key == "escape")
                Back();
            // A gamepad's start button: the first of the scene's pause
            // controls that a tap could reach now, otherwise the back key.
            else if (e.key == "pause" && !PressFirstReachable(scene.pauseControls))
                Back();
            break;
        }
    }
    ShowPressedButton();
}

void PointerDispatch::ShowPressedButton()
{
    Button* button = held && pressTarget ? pressTarget->Get<Button>() : nullptr;
    if (!button)
        return;
    // Only while letting go here would click it: a panel that has opened over
    // the button, the button locked or hidden, or the pointer dragged off it
    // lifts it; it goes down again once the way back is clear.
    const SceneObject* over = button->CanReact() ? scene.HitTest(pointerAt) : nullptr;
    button->pressed = over && over->IsDescendantOf(*pressTarget);
}

void PointerDispatch::Press(Vec2 at)
{
    const bool heard = UpdateHover(at, nullptr);
    pressTarget = nullptr;
    // The hover has just hit-tested this point: unless a handler ran since,
    // the scene is as it was, and the answer the same.
    lastPressHit = heard ? scene.HitTest(at) : hovered.empty() ? nullptr : hovered.front();
    for (SceneObject* o = lastPressHit; o; o = o->Parent())
        if (HasPointerReceiver(*o))
        {
            pressTarget = o;
            break;
        }
    Button* button = pressTarget ? pressTarget->Get<Button>() : nullptr;
    const Toggle* toggle = pressTarget ? pressTarget->Get<Toggle>() : nullptr;
    const bool controlTakesIt = (button && button->CanReact()) || (toggle && toggle->CanReact());
    if (!controlTakesIt)
        pressedBesideControls = true;
    if (!pressTarget)
        return;
    if (button && button->CanReact())
        button->pressed = true;
    const PointerEvent event{at};
    ForEachHandler(*pressTarget, [&](PointerHandler& h) { h.OnPointerPress(event); });
}

void PointerDispatch::Drag(Vec2 at)
{
    if (!pressTarget)
        return;
    const PointerEvent event{at};
    ForEachHandler(*pressTarget, [&](PointerHandler& h) { h.OnPointerDrag(event); });
}

void PointerDispatch::Release(Vec2 at, bool click)
{
    SceneObject* target = std::exchange(pressTarget, nullptr);
    if (!target)
        return;
    const PointerEvent event{at};
    ForEachHandler(*target, [&](PointerHandler& h) { h.OnPointerRelease(event); });
    Button* button = target->Get<Button>();
    if (button)
        button->pressed = false;
    if (!click)
        return;
    SceneObject* over = scene.HitTest(at);
    if (!over || !over->IsDescendantOf(*target))
        return;
    AudioClip sound;
    if (button && button->Click())
        sound = button->clickSound;
    else if (Toggle* toggle = target->Get<Toggle>(); toggle && toggle->Click())
        sound = toggle->clickSound;
    else
        return;
    if (sound)
        scene.Platform().audioDevice.Play(sound, 1.0f, false);
}

bool PointerDispatch::UpdateHover(Vec2 at, const SceneObject* ignore)
{
    std::vector<SceneObject*> chain;
    for (SceneObject* o = scene.HitTest(at, ignore); o; o = o->Parent())
        chain.push_back(o);
    const PointerEvent event{at};
    const auto old = std::exchange(hovered, chain);
    bool heard = false;
    for (SceneObject* o : old)
        if (std::find(chain.begin(), chain.end(), o) == chain.end())
            heard = ForEachHandler(*o, [&](PointerHandler& h) { h.OnPointerLeave(event); }) || heard;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (std::find(old.begin(), old.end(), *it) == old.end())
            heard = ForEachHandler(**it, [&](PointerHandler& h) { h.OnPointerEnter(event); }) || heard;
    return heard;
}

void PointerDispatch::Back()
{
    if (PressFirstReachable(scene.backControls) || PressIfReachable(scene.backControl))
        return;
    // A copy: the action may change the scene's back handling.
    if (const std::function<void()> action = scene.backAction)
        action();
}

// A copy of the list: a click may change the scene's lists.
bool PointerDispatch::PressFirstReachable(std::vector<SceneObject*> controls)
{
    for (SceneObject* control : controls)
        if (PressIfReachable(control))
            return true;
    return false;
}

bool PointerDispatch::PressIfReachable(SceneObject* control)
{
    Button* button = control ? control->Get<Button>() : nullptr;
    if (!button || !button->CanReact())
        return false;
    // Only what a tap could reach: nothing covered by a panel above it.
    const std::optional<Vec2> at = scene.ScreenPointOf(*control);
    const SceneObject* over = at ? scene.HitTest(*at) : nullptr;
    if (!over || !over->IsDescendantOf(*control))
        return false;
    if (button->Click() && button->clickSound)
        scene.Platform().audioDevice.Play(button->clickSound, 1.0f, false);
    return true;
}

void PointerDispatch::Forget(const std::unordered_set<SceneObject*>& gone)
{
    if (gone.count(pressTarget))
        pressTarget = nullptr;
    if (gone.count(lastPressHit))
        lastPressHit = nullptr;
    std::erase_if(hovered, [&](SceneObject* o) { return gone.count(o) > 0; });
}

} // namespace moonbrew
