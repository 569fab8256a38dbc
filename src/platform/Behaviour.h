#pragma once

#include <functional>
#include <memory>

#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Routine.h"

namespace moonbrew
{

class Camera;
class Clock;
class Collider;
class Input;
class Log;
class PreferenceStore;
class Random;
class SceneLoader;
class Services;

// Game logic attached to a scene object. The scene calls the events below;
// each does nothing unless the behaviour overrides it. No behaviour may rely
// on the order in which different objects get the same event in a frame.
class Behaviour : public Component
{
public:
    // Once, when the object is first active in a live scene.
    virtual void OnCreated() {}
    // Every time it becomes active (object active in the tree and the
    // behaviour enabled), at once; and the reverse.
    virtual void OnActivated() {}
    virtual void OnDeactivated() {}
    // Once, before its first frame update.
    virtual void OnStart() {}
    // Every frame, and every fixed physics step.
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    // A trigger contact of a collider on this object began or ended.
    virtual void OnTriggerBegin(Collider& /*other*/) {}
    virtual void OnTriggerEnd(Collider& /*other*/) {}
    // The program lost the focus; no frame runs until it comes back.
    virtual void OnFocusLost() {}
    // The program is ending (its window closed): no frame runs after it.
    virtual void OnQuit() {}

    // Starts a timed routine owned by this behaviour: it runs at once up to its
    // first wait and ends with the behaviour.
    void StartRoutine(Routine routine);
    // Calls `call` after this many seconds of game time, unless this behaviour
    // is destroyed first. It still runs while the object is inactive.
    void Invoke(std::function<void()> call, float seconds);

    // The platform services of the running program.
    Services& Platform() const;
    PreferenceStore& Prefs() const;
    Random& Rand() const;
    const Clock& Time() const;
    const Input& PlayerInput() const;
    Log& Logger() const;
    SceneLoader& Loader() const;
    Camera* MainCamera() const;

    // Expires when this behaviour is destroyed. A callback that may arrive
    // later from outside the scene (an ad closing, a store report) holds it to
    // know whether the behaviour is still there.
    std::weak_ptr<const void> AliveToken() const { return alive.value; }

protected:
    Behaviour() = default;
    // A copy is a new behaviour: it is created and started on its own, even
    // when the original has already been both.
    Behaviour(const Behaviour& other) : Component(other) {}

    void LiveChanged(bool live) override;

private:
    friend class Scene;
    // Each copy of a behaviour gets its own token.
    struct Token
    {
        std::shared_ptr<const void> value = std::make_shared<char>();
        Token() = default;
        Token(const Token&) : Token() {}
        Token& operator=(const Token&) { return *this; }
    };
    Token alive;
    bool created = false;
    bool started = false;
};

// What a pointer event tells its receiver.
struct PointerEvent
{
    Vec2 screenPosition; // logical canvas pixels
};

// Implemented by behaviours that react to the pointer over their object.
// Press, drag and release go to the object that was pressed (or its nearest
// parent with a handler); enter and leave to every object whose subtree the
// pointer entered or left.
class PointerHandler
{
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerPress(const PointerEvent&) {}
    virtual void OnPointerDrag(const PointerEvent&) {}
    virtual void OnPointerRelease(const PointerEvent&) {}
    virtual void OnPointerEnter(const PointerEvent&) {}
    virtual void OnPointerLeave(const PointerEvent&) {}
};

} // namespace moonbrew
