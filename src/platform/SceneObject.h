#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

namespace moonbrew
{

class Scene;

// An object of a scene: a name, a tag, an active flag, a place in the
// hierarchy, a local position and scale, and its components. Objects have no
// rotation. The scene owns every object; references between objects are plain
// pointers, safe because destruction waits for the end of the frame.
class SceneObject
{
public:
    SceneObject(Scene& scene, std::string name, bool isTemplate);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    std::string name;
    std::string tag;
    Vec3 localPosition;
    Vec3 localScale{1.0f, 1.0f, 1.0f};

    Scene& GetScene() const { return *scene; }
    bool IsTemplate() const { return isTemplate; }
    bool IsDestroyed() const { return destroyed; }

    // Active flags: its own, and whether it and all its parents are active.
    bool ActiveFlag() const { return activeFlag; }
    bool ActiveInTree() const { return activeInTree; }
    void SetActive(bool active);
    // Not a template, not destroyed, and active in the tree of a live scene:
    // its enabled components are live. Kept as those change, as components
    // ask for it many times a frame.
    bool LiveInScene() const { return liveInScene; }

    // Hierarchy. Children are ordered; a re-parented object becomes the last
    // child of its new parent. With keepWorldPosition the object stays where
    // it is on screen, otherwise its local values are kept.
    SceneObject* Parent() const { return parent; }
    int ChildCount() const { return static_cast<int>(children.size()); }
    SceneObject* Child(int index) const;
    const std::vector<SceneObject*>& Children() const { return children; }
    int SiblingIndex() const;
    void SetParent(SceneObject* newParent, bool keepWorldPosition = true);
    bool IsDescendantOf(const SceneObject& ancestor) const;

    Vec3 WorldPosition() const;
    void SetWorldPosition(Vec3 position);
    Vec3 WorldScale() const;
    // World position and scale in one walk up the parents.
    struct Placement
    {
        Vec3 position;
        Vec3 scale;
    };
    Placement WorldPlacement() const
    {
        return parent ? PlacementUnderParents() : Placement{localPosition, localScale};
    }
    // Its world placement when its parent's is `above`.
    Placement PlacedUnder(const Placement& above) const
    {
        return {above.position + localPosition.Scaled(above.scale), localScale.Scaled(above.scale)};
    }

    // Components.
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        auto component = MakeComponent<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component));
        return ref;
    }
    template <class T>
    T* Get() const
    {
        for (const auto& c : components)
            if (auto* found = dynamic_cast<T*>(c.get()))
                return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const
    {
        std::vector<T*> found;
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                found.push_back(t);
        return found;
    }
    // The first T on this object or any object below it, depth first.
    template <class T>
    T* GetInChildren() const
    {
        if (T* own = Get<T>())
            return own;
        for (SceneObject* child : children)
            if (T* found = child->GetInChildren<T>())
                return found;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }
    void Attach(std::unique_ptr<Component> component);

    // The first object of this subtree (itself included) that has this name.
    SceneObject* FindInChildren(std::string_view childName);

private:
    friend class Scene;

    Placement PlacementUnderParents() const;
    void RefreshActiveInTree();
    void RefreshLiveInScene();
    void RemoveChild(SceneObject* child);

    Scene* scene;
    bool isTemplate;
    bool destroyed = false;
    bool activeFlag = true;
    bool activeInTree = true;
    bool liveInScene = false;
    SceneObject* parent = nullptr;
    std::vector<SceneObject*> children;
    std::vector<std::unique_ptr<Component>> components;
};

bool Component::IsLive() const
{
    return enabled && owner && owner->LiveInScene();
}

} // namespace moonbrew
