/*
 * Duplicates an object with its subtree inside a scene. Both Copy overloads lead to MakeCopy,
 * where CopyTree clones the tree and records pairs of original and copy, and RemapVisitor then
 * uses these pairs to redirect the clones' fields. Meanwhile `copyDepth` keeps ComponentAttached
 * from bringing the clones to life.
 */
#include "platform/Scene.h"

#include <unordered_map>

namespace moonbrew
{

// Template copying: a copy is made whole (objects, then components, then
// children), its references into the copied subtree are pointed at the
// copies, and only then does it come alive.

namespace
{

using ObjectMap = std::vector<std::pair<const SceneObject*, SceneObject*>>;

// Points references that lead into a copied subtree at the copies.
class RemapVisitor : public FieldVisitorBase
{
public:
    explicit RemapVisitor(const ObjectMap& m)
    {
        for (const auto& [from, to] : m)
            map.emplace(from, to);
    }

    void Field(const char*, SceneObject*& value) override { value = Map(value); }
    void Field(const char*, Component*& value) override { value = Map(value); }
    void Field(const char*, std::vector<SceneObject*>& values) override
    {
        for (SceneObject*& v : values)
            v = Map(v);
    }
    void Field(const char*, std::vector<Component*>& values) override
    {
        for (Component*& v : values)
            v = Map(v);
    }

private:
    // A pointer without an entry, null included, is returned unchanged, so references to objects
    // outside the subtree stay shared with the original.
    SceneObject* Map(SceneObject* o) const
    {
        const auto found = map.find(o);
        return found == map.end() ? o : found->second;
    }
    Component* Map(Component* c) const
    {
        if (!c)
            return c;
        const auto found = map.find(&c->Object());
        if (found == map.end())
            return c;
        // Components are matched by position, which works because CopyTree attaches the clones in
        // the original's order: a reference to the third component becomes one to the copy's
        // third.
        const auto& from = c->Object().Components();
        const auto& to = found->second->Components();
        for (size_t i = 0; i < from.size() && i < to.size(); ++i)
            if (from[i].get() == c)
                return to[i].get();
        return c;
    }
    std::unordered_map<const SceneObject*, SceneObject*> map;
};

} // namespace

SceneObject& Scene::CopyTree(const SceneObject& original, SceneObject* parent, ObjectMap& map)
{
    SceneObject& copy = Make(original.name, parent, false);
    copy.tag = original.tag;
    copy.localPosition = original.localPosition;
    copy.localScale = original.localScale;
    copy.activeFlag = original.ActiveFlag();
    // Make took the active state from the parent alone; here the original's own flag is added,
    // before the children derive theirs from it.
    copy.activeInTree = copy.activeFlag && (!parent || parent->ActiveInTree());
    copy.RefreshLiveInScene();
    map.emplace_back(&original, &copy);
    for (const auto& c : original.Components())
    {
        auto clone = c->Clone();
        clone->enabled = c->Enabled();
        // Begins as not live whatever the original was, so that RefreshLive later sees a change
        // and announces it.
        clone->live = false;
        copy.Attach(std::move(clone));
    }
    for (const SceneObject* child : original.Children())
        CopyTree(*child, &copy, map);
    return copy;
}

SceneObject& Scene::MakeCopy(const SceneObject& original, SceneObject* parent, const Vec3* worldPosition)
{
    ObjectMap map;
    ++copyDepth;
    SceneObject& copy = CopyTree(original, parent, map);
    // Only the overload without a parent passes a position, and for a root the local position is
    // the world position.
    if (worldPosition)
        copy.localPosition = *worldPosition;
    RemapVisitor remap(map);
    for (const auto& [from, to] : map)
        for (const auto& c : to->Components())
            c->VisitFields(remap);
    // Back to its earlier value before handlers run, so that a component attached by one of them
    // can come alive at once. Handlers may also destroy parts of the copy: Destroy only queues, so
    // the pointers in `map` stay good.
    --copyDepth;
    // Wired as a whole, the copy now comes alive, parents before children.
    for (const auto& [from, to] : map)
        for (const auto& c : to->Components())
            RefreshLive(*c);
    return copy;
}

SceneObject& Scene::Copy(const SceneObject& original, Vec3 worldPosition)
{
    return MakeCopy(original, nullptr, &worldPosition);
}

SceneObject& Scene::Copy(const SceneObject& original, SceneObject& parent)
{
    return MakeCopy(original, &parent, nullptr);
}

} // namespace moonbrew
