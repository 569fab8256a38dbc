/*
 * Keeps the objects of one scene, runs them frame by frame and frees them. Make and
 * ComponentAttached fill the object and component lists, Start raises `live`, and from then on
 * Frame runs starts, physics, pointer events, updates, routines and animation in that order.
 * Destroy only queues an object; FlushDestroyed frees it as the last step of the frame, so the raw
 * pointers held in the lists stay good while handlers run. The draw orders and the lists of live
 * indices are cached against `hierarchyVersion`, so code here that changes the structure or a
 * component's liveness has to raise it.
 */
#include "platform/Scene.h"

#include <algorithm>
#include <unordered_set>

#include "platform/AudioDevice.h"
#include "platform/Camera.h"
#include "platform/Clock.h"
#include "platform/Services.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

// Appends the object and then its subtree, depth first, so a parent comes before its children and
// siblings keep their order. With `activeOnly` an inactive object cuts off its whole branch.
void Traverse(SceneObject* o, std::vector<SceneObject*>& out, bool activeOnly)
{
    if (activeOnly && !o->ActiveInTree())
        return;
    out.push_back(o);
    const auto& children = o->Children();
    // Of a Stack with several children only the last one's branch is walked: children A, B and C
    // yield the stack itself and then C's subtree. A full walk (`activeOnly` false) still reaches
    // all three.
    if (activeOnly && children.size() > 1 && o->Get<Stack>())
    {
        Traverse(children.back(), out, activeOnly);
        return;
    }
    for (SceneObject* child : children)
        Traverse(child, out, activeOnly);
}

} // namespace

Scene::Scene(Services& s, int index) : services(s), buildIndex(index), scheduler(s.clock) {}

Scene::~Scene()
{
    // Cleared here so that no routine is left when the objects go inactive, and again below
    // because LiveChanged may have run component code that queued new ones.
    scheduler.Clear();
    // Everything goes inactive first (music stops, behaviours hear of it),
    // then the objects go.
    live = false;
    // Every object's own state is refreshed before the first component is told, so a handler does
    // not run while other objects still wait for their refresh.
    for (const auto& o : objects)
        o->RefreshLiveInScene();
    for (const auto& o : objects)
        for (const auto& c : o->Components())
            RefreshLive(*c);
    scheduler.Clear();
    for (const auto& o : objects)
        for (const auto& c : o->Components())
            c->Detaching();
    // These lists hold raw pointers to components that the objects own, so they are emptied before
    // the objects are freed.
    behaviours.clear();
    advancing.clear();
}

// Takes ownership in `objects` and links the object in as the last child or as a root. A template
// without a parent is in neither list, which keeps it out of walks that begin at the roots.
SceneObject& Scene::Make(std::string name, SceneObject* parent, bool isTemplate)
{
    objects.push_back(std::make_unique<SceneObject>(*this, std::move(name), isTemplate));
    SceneObject& o = *objects.back();
    HierarchyChanged();
    o.parent = parent;
    if (parent)
        parent->children.push_back(&o);
    else if (!isTemplate)
        roots.push_back(&o);
    // A new object is active exactly when its parent is, or when it has none. RefreshLiveInScene
    // comes after this because the object's liveness follows from it.
    o.activeInTree = !parent || parent->activeInTree;
    o.RefreshLiveInScene();
    return o;
}

// A child made under a template becomes a template too, so a template's tree does not gain live
// parts this way.
SceneObject& Scene::Create(std::string name, SceneObject* parent)
{
    return Make(std::move(name), parent, parent && parent->IsTemplate());
}

SceneObject& Scene::CreateTemplate(std::string name, SceneObject* parent)
{
    return Make(std::move(name), parent, true);
}

void Scene::Destroy(SceneObject& object)
{
    // An object already on its way out (an OnDeactivated handler cleaning up
    // during its own destruction) must not be queued again: it is freed at the
    // end of this flush.
    if (object.IsTemplate() || object.IsDestroyed())
        return;
    // The queue is searched first, so destroying the same object twice in a frame adds it once.
    // Nothing is freed here; the object keeps working until the flush.
    if (std::find(pendingDestroy.begin(), pendingDestroy.end(), &object) == pendingDestroy.end())
        pendingDestroy.push_back(&object);
}

SceneObject* Scene::FindByName(std::string_view name) const
{
    for (SceneObject* root : roots)
        if (SceneObject* found = root->FindInChildren(name))
            return found;
    return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const
{
    // AllObjects builds a new list of the whole scene on each call, so the cost grows with the
    // scene and not with the number of tagged objects.
    for (SceneObject* o : AllObjects())
        if (o->tag == tag && o->ActiveInTree())
            return o;
    return nullptr;
}

std::vector<SceneObject*> Scene::AllObjects() const
{
    std::vector<SceneObject*> out;
    for (SceneObject* root : roots)
        Traverse(root, out, false);
    return out;
}

std::vector<SceneObject*> Scene::Templates() const
{
    std::vector<SceneObject*> out;
    // A template whose parent is a template is skipped, since it is reached through that parent.
    for (const auto& o : objects)
        if (o->IsTemplate() && !(o->Parent() && o->Parent()->IsTemplate()))
            out.push_back(o.get());
    return out;
}

void Scene::AddRoot(SceneObject* object)
{
    if (!object->IsTemplate())
        roots.push_back(object);
}

void Scene::RemoveRoot(SceneObject* object)
{
    std::erase(roots, object);
}

// A template's components are not registered at all, so they get no starts, updates or animation.
// For other objects the version is raised first, which makes a ForEachLive walk in progress look
// at the new entry.
void Scene::ComponentAttached(Component& component)
{
    if (component.Object().IsTemplate())
        return;
    HierarchyChanged();
    if (auto* b = dynamic_cast<Behaviour*>(&component))
    {
        behaviours.push_back(b);
        startsPending = true;
    }
    if (component.AdvancesEachFrame())
        advancing.push_back(&component);
    // During a copy the component stays dormant, because its references may still lead to the
    // original; MakeCopy calls RefreshLive once they are remapped.
    if (copyDepth == 0)
        RefreshLive(component);
}

// Compares the liveness last announced with the present one and tells the component only of a
// change, so calling it again is harmless. The new value is stored before LiveChanged runs, so a
// nested call for the same component finds nothing to do.
void Scene::RefreshLive(Component& component)
{
    const bool now = component.IsLive();
    if (now == component.live)
        return;
    HierarchyChanged();
    component.live = now;
    if (now)
        startsPending = true;
    component.LiveChanged(now);
}

bool Scene::IsOnCanvas(const SceneObject& object) const
{
    // Only a Canvas on the topmost ancestor counts; one further down the tree does not make its
    // children screen elements.
    const SceneObject* root = &object;
    while (root->Parent())
        root = root->Parent();
    return root->Get<Canvas>() != nullptr;
}

std::optional<Vec2> Scene::ScreenPointOf(const SceneObject& object) const
{
    const Vec3 p = object.WorldPosition();
    if (IsOnCanvas(object))
        return p.XY();
    if (!mainCamera)
        return std::nullopt;
    return mainCamera->WorldToScreen(p).XY();
}

const std::vector<SceneObject*>& Scene::ScreenDrawOrder() const
{
    // The canvases are those of the hierarchy version the order was made at.
    bool same = screenOrderVersion == hierarchyVersion;
    // Once the version differs, `same` is false and the && no longer follows the stored canvas
    // pointers, whose canvases may have been freed.
    for (const ScreenCanvas& c : screenCanvases)
        same = same && c.canvas->sortOrder == c.sortOrder;
    if (same)
        return screenOrder;
    screenOrderVersion = hierarchyVersion;
    screenCanvases.clear();
    for (SceneObject* root : roots)
        if (const Canvas* canvas = root->Get<Canvas>(); canvas && root->ActiveInTree())
            screenCanvases.push_back({root, canvas, canvas->sortOrder});
    // A stable sort keeps canvases of equal sort order in root order, so the later root is drawn
    // on top.
    std::stable_sort(screenCanvases.begin(), screenCanvases.end(),
                     [](const ScreenCanvas& a, const ScreenCanvas& b) { return a.sortOrder < b.sortOrder; });
    screenOrder.clear();
    for (const ScreenCanvas& c : screenCanvases)
        Traverse(c.root, screenOrder, true);
    screenTargets.clear(); // found again by the next hit test
    return screenOrder;
}

// Works in two stages: the set of drawn objects is gathered again only when the hierarchy version
// changes, while depths and orders are compared on each call and lead to a new sort only if one of
// them moved.
const std::vector<SceneObject*>& Scene::WorldDrawOrder() const
{
    // Texts in the world are drawn over the pictures at their depth.
    constexpr int kLabelOrder = 1000;
    if (worldOrderVersion != hierarchyVersion)
    {
        worldOrderVersion = hierarchyVersion;
        std::vector<SceneObject*> all;
        for (SceneObject* root : roots)
            if (!root->Get<Canvas>())
                Traverse(root, all, true);
        worldItems.clear();
        for (SceneObject* o : all)
        {
            const Image* image = o->Get<Image>();
            const Label* label = o->Get<Label>();
            if ((image && image->Enabled()) || (label && label->Enabled()))
                worldItems.push_back({o, image, 0.0f, 0});
        }
        // Emptying the result makes its size differ from that of `worldItems`, which forces the
        // sort below. If there are no items either, the empty list is already the right answer.
        worldOrder.clear();
    }
    // Depths and orders are plain fields that code may change in any frame.
    bool same = worldOrder.size() == worldItems.size();
    for (DrawnItem& item : worldItems)
    {
        const float z = item.object->WorldPosition().z;
        const int order = item.image ? static_cast<const Image*>(item.image)->order : kLabelOrder;
        same = same && z == item.z && order == item.order;
        // Stored for every item even after a difference is found, so that the next call compares
        // with complete values.
        item.z = z;
        item.order = order;
    }
    if (same)
        return worldOrder;
    // A copy is sorted so that `worldItems` stays in hierarchy order, which settles ties. For
    // example, depth 5 is drawn before depth 2, and at equal depth an image of order 3 comes
    // before a label at 1000.
    std::vector<DrawnItem> items = worldItems;
    std::stable_sort(items.begin(), items.end(),
                     [](const DrawnItem& a, const DrawnItem& b)
                     {
                         if (a.z != b.z)
                             return a.z > b.z;
                         return a.order < b.order;
                     });
    worldOrder.clear();
    for (const DrawnItem& i : items)
        worldOrder.push_back(i.object);
    return worldOrder;
}

SceneObject* Scene::HitTest(Vec2 screen, const SceneObject* ignore) const
{
    const auto& order = ScreenDrawOrder();
    // ScreenDrawOrder empties the targets whenever it rebuilds the order, so equal sizes mean that
    // entry i of both lists belongs to the same object.
    if (screenTargets.size() != order.size())
    {
        screenTargets.clear();
        for (const SceneObject* o : order)
            screenTargets.push_back({o->Get<Image>(), o->Get<Label>()});
    }
    // Walks the draw order backwards, so the first hit is the element drawn last, on top of the
    // others.
    for (size_t i = order.size(); i-- > 0;)
    {
        SceneObject* o = order[i];
        if (ignore && o->IsDescendantOf(*ignore))
            continue;
        Vec2 size;
        const auto [image, label] = screenTargets[i];
        if (image && image->IsLive() && image->raycastTarget)
            size = image->size;
        else if (label && label->IsLive() && label->raycastTarget)
            size = label->size;
        else
            continue;
        const Vec3 centre = o->WorldPosition();
        const Vec3 scale = o->WorldScale();
        // The absolute value lets a mirrored object be hit: size 100 at scale -0.5 gives a half
        // width of 25, so a centre at 200 takes x from 175 to 225. A size or scale of zero takes
        // no hits.
        const float hw = std::abs(size.x * scale.x) / 2;
        const float hh = std::abs(size.y * scale.y) / 2;
        if (std::abs(screen.x - centre.x) <= hw && std::abs(screen.y - centre.y) <= hh && hw > 0 && hh > 0)
            return o;
    }
    if (!mainCamera)
        return nullptr;
    // The third coordinate is the camera's distance to the plane z = 0: a camera at z = -10 passes
    // 10.
    const Vec3 point =
        mainCamera->ScreenToWorld({screen.x, screen.y, -mainCamera->Object().WorldPosition().z});
    SceneObject* best = nullptr;
    for (Collider* c : physics.CollidersAt(point.XY()))
    {
        SceneObject* o = &c->Object();
        if (ignore && o->IsDescendantOf(*ignore))
            continue;
        // The lowest z wins, as it is drawn nearest. At equal depth the collider later in the list
        // replaces the earlier one.
        if (!best || o->WorldPosition().z <= best->WorldPosition().z)
            best = o;
    }
    return best;
}

// `live` has to be set before the refreshes, since they take it into account. Components come
// alive here, but OnStart waits for RunStarts in the first frame. AllObjects returns a separate
// list, so objects made by a handler do not disturb the walk.
void Scene::Start()
{
    live = true;
    for (const auto& o : objects)
        o->RefreshLiveInScene();
    for (SceneObject* o : AllObjects())
        for (const auto& c : o->Components())
            RefreshLive(*c);
}

// Calls f for each live item of the list, in order, as a walk of the whole list
// by index would: items added meanwhile (at its end) are reached too. While
// the hierarchy version stays where `live` was found, those items are live
// and no other can be, so the walk goes from one of them to the next; once it
// changes (f may change anything), every item after the last one reached is
// looked at.
template <class T, class F>
void Scene::ForEachLive(const std::vector<T*>& list, LiveIndices& live, F&& f)
{
    // A stored version of 0 never equals the scene's, which begins at 1, so the first call fills
    // the list.
    if (live.version != hierarchyVersion)
    {
        live.at.clear();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->IsLive())
                live.at.push_back(i);
        live.version = hierarchyVersion;
    }
    size_t from = 0;
    for (size_t k = 0; k < live.at.size() && live.version == hierarchyVersion; ++k)
    {
        // Noted before the call, because `f` may change the hierarchy. With live items at 2, 5 and
        // 9, a change made by item 5 ends this loop with `from` at 6, and the loop below tests 6
        // and onwards; 2 and 5 are not run twice.
        from = live.at[k] + 1;
        f(list[live.at[k]]);
    }
    if (live.version == hierarchyVersion)
        return;
    for (size_t i = from; i < list.size(); ++i)
        if (T* item = list[i]; item->IsLive())
            f(item);
}

// Starts come first, so a behaviour that came alive since the last frame has started before its
// first update. Freeing comes last, when no walk over the lists is in progress.
void Scene::Frame(const std::vector<InputEvent>& events)
{
    RunStarts();
    // The physics accumulator is left alone while held, so the scene does not catch up on missed
    // steps when it is released.
    if (held)
    {
        pointer.Handle(events);
        scheduler.Hold(services.clock.DeltaTime());
        scheduler.Run();
        AdvanceParts(services.clock.DeltaTime(), true);
        FlushDestroyed();
        return;
    }
    physicsAccumulator += services.clock.DeltaTime();
    // The remainder carries over to the next frame. Were the step 0.02 s, a frame of 0.05 s would
    // run two steps and keep 0.01 s; a short frame may run none.
    while (physicsAccumulator >= Clock::kPhysicsStep)
    {
        PhysicsStep();
        physicsAccumulator -= Clock::kPhysicsStep;
    }
    pointer.Handle(events);
    ForEachLive(behaviours, liveBehaviours,
                [](Behaviour* b)
                {
                    // A behaviour that comes alive during this frame has not had OnStart yet, so
                    // it is passed over until the next frame's RunStarts.
                    if (b->started)
                        b->OnFrame();
                });
    scheduler.Run();
    AdvanceParts(services.clock.DeltaTime(), false);
    FlushDestroyed();
}

void Scene::FocusLost()
{
    TellStarted(&Behaviour::OnFocusLost);
}

void Scene::Quitting()
{
    TellStarted(&Behaviour::OnQuit);
}

void Scene::TellStarted(void (Behaviour::*hear)())
{
    // By index: a behaviour that hears of it may add others.
    for (size_t i = 0; i < behaviours.size(); ++i)
    {
        Behaviour* b = behaviours[i];
        if (b->started && b->IsLive())
            (b->*hear)();
    }
}

void Scene::RunStarts()
{
    if (!startsPending)
        return;
    // Lowered before the starts run, so that a component coming alive during one of them can raise
    // it again.
    startsPending = false;
    // Behaviours that come alive during a start get theirs in the same pass.
    for (int pass = 0; pass < 8; ++pass)
    {
        bool any = false;
        // The index loop reaches behaviours added at the end during this pass; a further pass is
        // needed for one that comes alive at an index already gone by.
        for (size_t i = 0; i < behaviours.size(); ++i)
        {
            Behaviour* b = behaviours[i];
            if (b->started || !b->IsLive())
                continue;
            // Set before the call, so OnStart runs once even if it leads back here.
            b->started = true;
            any = true;
            b->OnStart();
        }
        if (!any)
            return;
    }
    startsPending = true; // the rest in the next frame
}

// Behaviours act before the world moves, and trigger events follow the step that caused them.
void Scene::PhysicsStep()
{
    ForEachLive(behaviours, liveBehaviours,
                [](Behaviour* b)
                {
                    if (b->started)
                        b->OnPhysicsStep();
                });
    physics.Step(Clock::kPhysicsStep);
    DispatchTriggers();
}

void Scene::DispatchTriggers()
{
    auto deliver = [](Collider& self, Collider& other, bool began)
    {
        // An end is delivered even if the other collider is no longer live, since its going away
        // may be what ended the contact; a beginning needs both to be live.
        if (!self.IsLive() || (began && !other.IsLive()))
            return;
        std::vector<SceneObject*> receivers{&self.Object()};
        // Besides the collider's own object, only the nearest ancestor with a Body hears of it, so
        // a body learns of contacts made by colliders on its children.
        for (SceneObject* o = self.Object().Parent(); o; o = o->Parent())
            if (o->Get<Body>())
            {
                receivers.push_back(o);
                break;
            }
        for (SceneObject* o : receivers)
            for (Behaviour* b : o->GetAll<Behaviour>())
            {
                if (!b->IsLive())
                    continue;
                if (began)
                    b->OnTriggerBegin(other);
                else
                    b->OnTriggerEnd(other);
            }
    };
    // Handlers may cause further events, so batches are taken until one comes back empty.
    for (;;)
    {
        auto events = physics.TakeEvents();
        if (events.empty())
            return;
        for (const TriggerEvent& e : events)
        {
            deliver(*e.a, *e.b, e.began);
            deliver(*e.b, *e.a, e.began);
        }
    }
}

void Scene::AdvanceParts(float seconds, bool screenOnly)
{
    // An animation's end may make new objects: they are advanced too.
    ForEachLive(advancing, liveAdvancing,
                [&](Component* c)
                {
                    if (!screenOnly || IsOnCanvas(c->Object()))
                        c->Advance(seconds);
                });
}

void Scene::FlushDestroyed()
{
    // Handlers run during a flush may destroy further objects. The exchange below leaves the queue
    // empty to collect them, and they go in the next round.
    while (!pendingDestroy.empty())
    {
        // Mark the whole batch first, so that handlers run below cannot queue
        // any of it again; an object named twice, or with its parent, goes once.
        std::vector<SceneObject*> doomed;
        for (SceneObject* top : std::exchange(pendingDestroy, {}))
        {
            std::vector<SceneObject*> subtree;
            Traverse(top, subtree, false);
            for (SceneObject* o : subtree)
                if (!o->destroyed)
                {
                    o->destroyed = true;
                    o->RefreshLiveInScene();
                    doomed.push_back(o);
                }
        }
        const std::unordered_set<SceneObject*> gone(doomed.begin(), doomed.end());
        // All components of the batch hear that they are no longer live before any is detached,
        // while every object of the batch still exists.
        for (SceneObject* o : doomed)
            for (const auto& c : o->Components())
                RefreshLive(*c);
        for (SceneObject* o : doomed)
        {
            for (const auto& c : o->Components())
            {
                c->Detaching();
                std::erase(advancing, c.get());
                if (auto* b = dynamic_cast<Behaviour*>(c.get()))
                {
                    scheduler.Forget(*b);
                    std::erase(behaviours, b);
                }
            }
        }
        // The erasures above shifted the indices kept for the live walks, and the cached draw
        // orders may point at doomed objects; the new version makes both be worked out again.
        HierarchyChanged();
        for (SceneObject* o : doomed)
        {
            // An object whose parent goes too stays linked to it, since both are freed together;
            // only links from surviving parents have to be cut.
            if (o->parent && !gone.count(o->parent))
                o->parent->RemoveChild(o);
            if (!o->parent)
                RemoveRoot(o);
        }
        pointer.Forget(gone);
        if (gone.count(backControl))
            backControl = nullptr;
        std::erase_if(backControls, [&](SceneObject* o) { return gone.count(o) > 0; });
        std::erase_if(pauseControls, [&](SceneObject* o) { return gone.count(o) > 0; });
        // Reads the camera's object, so it has to run before the objects are freed below, as do
        // the other clean-ups of kept pointers.
        if (mainCamera && gone.count(&mainCamera->Object()))
            mainCamera = nullptr;
        std::erase_if(objects,
                      [&](const std::unique_ptr<SceneObject>& o) { return gone.count(o.get()) > 0; });
    }
}

} // namespace moonbrew
