#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Input.h"
#include "platform/Physics.h"
#include "platform/PointerDispatch.h"
#include "platform/Routine.h"
#include "platform/RoutineScheduler.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

class Button;
class Camera;
class Canvas;
class Image;
class Label;
class Services;

// One loaded scene: its objects (live ones and templates), its physics, its
// routines. A scene is built first (objects made, components attached, no
// events) and then started, after which the runtime drives it frame by frame.
class Scene
{
public:
    Scene(Services& services, int buildIndex);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int BuildIndex() const { return buildIndex; }
    Services& Platform() const { return services; }
    PhysicsWorld& Physics() { return physics; }
    RoutineScheduler& Scheduler() { return scheduler; }
    bool IsLive() const { return live; }

    // Objects. Create makes a live object (a root, or the last child of
    // `parent`). A template is kept out of the live scene: it can be read and
    // copied, never runs, is never drawn and takes no part in physics.
    SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    SceneObject& CreateTemplate(std::string name, SceneObject* parent = nullptr);
    // A new, independent copy of `original` with all its children and
    // components; references inside the copied subtree point to the copies.
    SceneObject& Copy(const SceneObject& original, Vec3 worldPosition);
    SceneObject& Copy(const SceneObject& original, SceneObject& parent);
    // Removes the object and its children at the end of the frame.
    void Destroy(SceneObject& object);

    const std::vector<SceneObject*>& Roots() const { return roots; }
    // The first object with this name, in hierarchy order, active or not.
    SceneObject* FindByName(std::string_view name) const;
    // The first active object with this tag.
    SceneObject* FindWithTag(std::string_view tag) const;
    // Every live object in hierarchy order (parents before children).
    std::vector<SceneObject*> AllObjects() const;
    // Every template that is not part of another template, in the order made.
    std::vector<SceneObject*> Templates() const;

    Camera* MainCamera() const { return mainCamera; }
    void SetMainCamera(Camera* camera) { mainCamera = camera; }
    // What escape (a phone's back button) presses: the first of
    // `backControls`, then `backControl`, that a tap at its centre would
    // reach now. A control covered by a panel above it, or by a loading
    // screen, is passed over, so the back key acts on the top-most panel.
    std::vector<SceneObject*> backControls;
    SceneObject* backControl = nullptr;
    // What the back key does where it finds no control to press (the menu
    // asks whether to leave the game).
    std::function<void()> backAction;
    // What the "pause" key (a gamepad's start button) presses: the first of
    // these that a tap would reach now; where none is, "pause" is the back key.
    std::vector<SceneObject*> pauseControls;

    // The pointer as this frame's events left it.
    const PointerDispatch& Pointer() const { return pointer; }

    // A held scene stands still: no physics, no frame updates, no time for
    // routines and delayed calls, no animation in the world. Screen elements
    // still animate and take presses, so a panel over the held scene works.
    void SetHeld(bool held) { this->held = held; }
    bool Held() const { return held; }
    // The program lost the focus (another app came to the front): the
    // behaviours hear of it before the frames stop.
    void FocusLost();
    // The program is ending: the behaviours hear of it after the last frame.
    void Quitting();

    // Drawing and hit-testing order. Screen elements: the objects under each
    // canvas, parents before children, later siblings on top. World: objects
    // with an image or a label outside any canvas, far (high z) to near, then
    // by order (labels over images).
    // Both are worked out again only when the hierarchy, an activity, a
    // canvas's sort order or a drawn object's depth or order changed.
    const std::vector<SceneObject*>& ScreenDrawOrder() const;
    const std::vector<SceneObject*>& WorldDrawOrder() const;
    bool IsOnCanvas(const SceneObject& object) const;
    // The canvas point of an object's centre: its own position on the canvas,
    // or its world position through the main camera (none without a camera).
    std::optional<Vec2> ScreenPointOf(const SceneObject& object) const;
    // The topmost object under a canvas point that takes pointer hits: screen
    // elements first, then world colliders. `ignore` and its children are
    // passed over (an item being dragged does not hide what lies beneath it).
    SceneObject* HitTest(Vec2 screen, const SceneObject* ignore = nullptr) const;

    // Runtime side.
    void Start();
    void Frame(const std::vector<InputEvent>& events);

    // Engine bookkeeping, called by objects and components.
    void RefreshLive(Component& component);
    void ComponentAttached(Component& component);
    void AddRoot(SceneObject* object);
    void RemoveRoot(SceneObject* object);
    // Counts changes of objects, parents, components, enabled flags and
    // liveness: what is worked out from the hierarchy (a collider's body, the
    // draw order) holds while this stays the same.
    unsigned long long HierarchyVersion() const { return hierarchyVersion; }
    void HierarchyChanged() { ++hierarchyVersion; }

private:
    SceneObject& Make(std::string name, SceneObject* parent, bool isTemplate);
    SceneObject& MakeCopy(const SceneObject& original, SceneObject* parent, const Vec3* worldPosition);
    SceneObject& CopyTree(const SceneObject& original, SceneObject* parent,
                          std::vector<std::pair<const SceneObject*, SceneObject*>>& map);
    void RunStarts();
    // Calls `hear` on every started live behaviour, in the order they came.
    void TellStarted(void (Behaviour::*hear)());
    void PhysicsStep();
    void DispatchTriggers();
    void AdvanceParts(float seconds, bool screenOnly);
    void FlushDestroyed();

    Services& services;
    const int buildIndex;
    bool live = false;
    PhysicsWorld physics;
    RoutineScheduler scheduler;
    float physicsAccumulator = 0.0f;
    unsigned long long hierarchyVersion = 1;
    bool held = false;
    // While a copy is being made its components do not come alive one by one:
    // the whole copy is wired first.
    int copyDepth = 0;
    // Whether a behaviour may be waiting for its start: one was attached or a
    // component came alive since the starts were last run through.
    bool startsPending = true;
    Camera* mainCamera = nullptr;

    PointerDispatch pointer{*this};

    std::vector<Behaviour*> behaviours;
    // The components that asked to be advanced every frame.
    std::vector<Component*> advancing;
    // Where in one of those lists the live ones are, as of a hierarchy
    // version: most of a scene's components wait inactive in pools.
    struct LiveIndices
    {
        std::vector<size_t> at;
        unsigned long long version = 0;
    };
    LiveIndices liveBehaviours;
    LiveIndices liveAdvancing;
    template <class T, class F>
    void ForEachLive(const std::vector<T*>& list, LiveIndices& live, F&& f);
    std::vector<SceneObject*> roots;
    std::vector<SceneObject*> pendingDestroy;

    // The draw orders as last worked out, and what they were worked out from.
    struct DrawnItem
    {
        SceneObject* object;
        const Component* image; // null for a label
        float z;
        int order;
    };
    struct ScreenCanvas
    {
        SceneObject* root;
        const Canvas* canvas;
        int sortOrder;
    };
    // What a hit test looks at on a screen element: its image and its label.
    struct ScreenTarget
    {
        const Image* image;
        const Label* label;
    };
    mutable unsigned long long screenOrderVersion = 0;
    mutable std::vector<ScreenCanvas> screenCanvases; // with their sort orders
    mutable std::vector<SceneObject*> screenOrder;
    mutable std::vector<ScreenTarget> screenTargets; // each of screenOrder's, once a hit test needs them
    mutable unsigned long long worldOrderVersion = 0;
    mutable std::vector<DrawnItem> worldItems; // in hierarchy order
    mutable std::vector<SceneObject*> worldOrder;
    // Declared last: objects go first when the scene ends.
    std::vector<std::unique_ptr<SceneObject>> objects;
};

} // namespace moonbrew
