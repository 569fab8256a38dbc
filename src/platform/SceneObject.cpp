/*
 * Keeps the object tree consistent: parent and child links, the cached active and live flags, and
 * the conversion between local and world placement. A change of active flag or parent runs down
 * through RefreshActiveInTree, which stops wherever an object's state stays the same. World
 * position and scale are not cached but worked out from the parents on request.
 */
#include "platform/SceneObject.h"

#include <algorithm>

#include "platform/Scene.h"

namespace moonbrew
{

SceneObject::SceneObject(Scene& s, std::string n, bool tmpl) : name(std::move(n)), scene(&s), isTemplate(tmpl)
{
}

SceneObject::~SceneObject() = default;

SceneObject* SceneObject::Child(int index) const
{
    if (index < 0 || index >= ChildCount())
        return nullptr;
    return children[static_cast<size_t>(index)];
}

int SceneObject::SiblingIndex() const
{
    // A root gives 0 whatever its place among the scene's roots.
    if (!parent)
        return 0;
    const auto& siblings = parent->children;
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

bool SceneObject::IsDescendantOf(const SceneObject& ancestor) const
{
    // The walk starts at the object itself, so it counts as its own descendant.
    for (const SceneObject* o = this; o; o = o->parent)
        if (o == &ancestor)
            return true;
    return false;
}

void SceneObject::SetActive(bool active)
{
    if (activeFlag == active)
        return;
    activeFlag = active;
    RefreshActiveInTree();
}

void SceneObject::RefreshActiveInTree()
{
    // This trusts the parent's cached flag, so a parent has to be refreshed before its children.
    const bool now = activeFlag && (!parent || parent->activeInTree);
    if (now == activeInTree)
        return;
    activeInTree = now;
    // The live flag is updated before the components are refreshed, because Component::IsLive
    // reads it through the owner.
    RefreshLiveInScene();
    scene->HierarchyChanged();
    for (const auto& c : components)
        scene->RefreshLive(*c);
    // Children may be destroyed by handlers above; walk a copy.
    const auto kids = children;
    for (SceneObject* child : kids)
        child->RefreshActiveInTree();
}

void SceneObject::RefreshLiveInScene()
{
    liveInScene = !isTemplate && !destroyed && activeInTree && scene->IsLive();
}

void SceneObject::RemoveChild(SceneObject* child)
{
    std::erase(children, child);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPosition)
{
    // Hanging an object under itself or its own subtree would close a loop, and walks up the
    // parents would never end.
    if (newParent == this || (newParent && newParent->IsDescendantOf(*this)))
        return;
    // Both values depend on the old parent, so they are taken before the links change.
    const Vec3 world = WorldPosition();
    const Vec3 worldScale = WorldScale();
    if (parent)
        parent->RemoveChild(this);
    else
        scene->RemoveRoot(this);
    parent = newParent;
    scene->HierarchyChanged();
    if (parent)
        parent->children.push_back(this);
    else
        scene->AddRoot(this);
    if (keepWorldPosition)
    {
        SetWorldPosition(world);
        const Vec3 ps = parent ? parent->WorldScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 2 gives a local 3. A parent scale of 0 cannot
        // be divided out, so the world value is stored as it is.
        localScale = {ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                      ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                      ps.z != 0 ? worldScale.z / ps.z : worldScale.z};
    }
    RefreshActiveInTree();
}

Vec3 SceneObject::WorldPosition() const
{
    if (!parent)
        return localPosition;
    const Placement above = parent->WorldPlacement();
    return above.position + localPosition.Scaled(above.scale);
}

// Position and scale in one walk up the parents: asking a parent for each
// on its own would walk its parents again at every level. The parents are
// gathered first and folded from the top down, the same sums in the same
// order as asking each parent in turn, without a call per level.
SceneObject::Placement SceneObject::PlacementUnderParents() const
{
    constexpr int kChain = 16;
    const SceneObject* chain[kChain];
    int count = 0;
    const SceneObject* above = this;
    for (; above && count < kChain; above = above->parent)
        chain[count++] = above;
    Placement placement;
    if (above)
        placement = above->WorldPlacement(); // deeper than the chain holds
    else
    {
        // The last object gathered is the root, whose local values are already its world values.
        // Taking it off the count keeps the loop below from placing it twice: with three objects,
        // chain[2] seeds the placement, then chain[1] and chain[0] are folded in.
        --count;
        placement = {chain[count]->localPosition, chain[count]->localScale};
    }
    while (count > 0)
        placement = chain[--count]->PlacedUnder(placement);
    return placement;
}

void SceneObject::SetWorldPosition(Vec3 position)
{
    if (!parent)
    {
        localPosition = position;
        return;
    }
    const Placement above = parent->WorldPlacement();
    const Vec3 s = above.scale;
    const Vec3 d = position - above.position;
    // Undoes WorldPosition on each axis: with the parent at 10 and scale 2, a target of 16 gives 6
    // / 2 = 3, and 10 + 3 * 2 is 16 again.
    localPosition = {s.x != 0 ? d.x / s.x : d.x, s.y != 0 ? d.y / s.y : d.y, s.z != 0 ? d.z / s.z : d.z};
}

Vec3 SceneObject::WorldScale() const
{
    if (!parent)
        return localScale;
    return localScale.Scaled(parent->WorldScale());
}

void SceneObject::Attach(std::unique_ptr<Component> component)
{
    Component& c = *component;
    // The owner is set and the component listed before Attached runs, and the scene hears of it
    // last. The reference stays valid because moving the unique_ptr does not move the component.
    c.owner = this;
    components.push_back(std::move(component));
    c.Attached();
    scene->ComponentAttached(c);
}

SceneObject* SceneObject::FindInChildren(std::string_view childName)
{
    if (name == childName)
        return this;
    // The search is depth first, so a match deep under an early child wins over a later direct
    // child.
    for (SceneObject* child : children)
        if (SceneObject* found = child->FindInChildren(childName))
            return found;
    return nullptr;
}

} // namespace moonbrew
