#pragma once

#include <unordered_set>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"

namespace moonbrew
{

class Scene;
class SceneObject;

// Turns one frame's raw pointer events into what the scene's objects hear:
// press, drag and release on the object that was pressed (or its nearest
// parent that takes the pointer), enter and leave on every object whose
// subtree the pointer comes into or goes out of, clicks on buttons and
// toggles, escape on the scene's back controls and a gamepad's start button
// on its pause controls.
//
// The pointer's held state is followed event by event, so a down, a move and
// an up that arrive in one frame still make a drag. A press never steals
// another: a new press first releases the old one (a button it held is let go
// without a click).
class PointerDispatch
{
public:
    explicit PointerDispatch(Scene& scene) : scene(scene) {}

    void Handle(const std::vector<InputEvent>& events);
    // Drops the objects about to be destroyed.
    void Forget(const std::unordered_set<SceneObject*>& gone);

    SceneObject* PressTarget() const { return pressTarget; }
    bool Held() const { return held; }
    // What lay on top under the last press, when it was handled (null for
    // nothing that takes a hit, or once that object is gone).
    SceneObject* LastPressHit() const { return lastPressHit; }
    // Some press of this frame landed beside every control: on no button or
    // toggle that could react to it. A press a control takes is that
    // control's alone.
    bool PressedBesideControls() const { return pressedBesideControls; }

private:
    void Press(Vec2 at);
    void Drag(Vec2 at);
    // Ends the current press; `click` lets a button or toggle under the
    // pointer react, a cancelled press only lets go.
    void Release(Vec2 at, bool click);
    // Draws the held button pressed only while a release would click it.
    void ShowPressedButton();
    // Returns whether a handler heard of it (and so may have changed the scene).
    bool UpdateHover(Vec2 at, const SceneObject* ignore);
    // The back key: the first of the scene's back controls a tap could reach.
    void Back();
    // Clicks the control's button when it can react and a tap at its centre
    // would reach it; false when it could not be pressed.
    bool PressIfReachable(SceneObject* control);
    // The first of the controls that PressIfReachable could press.
    bool PressFirstReachable(std::vector<SceneObject*> controls);

    Scene& scene;
    SceneObject* pressTarget = nullptr;
    SceneObject* lastPressHit = nullptr;
    std::vector<SceneObject*> hovered;
    Vec2 pointerAt; // where the last pointer event of any frame was
    bool held = false;
    bool pressedBesideControls = false;
};

} // namespace moonbrew
