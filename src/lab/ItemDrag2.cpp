#include "lab/ItemDrag2.h"

#include "lab/GameControllerCraftingScene2.h"
#include "platform/Camera.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{

void ItemDrag2::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "screenPoint", screenPoint);
    Visit(v, "offset", offset);
}

void ItemDrag2::LiveChanged(bool live)
{
    // Item start: the lab controller lives on the main camera's first child.
    if (!live || gc)
        return;
    const Camera* camera = GetScene().MainCamera();
    const SceneObject* first = camera ? camera->Object().Child(0) : nullptr;
    gc = first ? first->Get<GameControllerCraftingScene2>() : nullptr;
}

Vec3 ItemDrag2::PointerPoint(const PointerEvent& event) const
{
    // Items lie on the canvas, whose points are the pointer's own; an item in
    // the world would take the camera's point at that depth.
    const Scene& scene = GetScene();
    if (scene.IsOnCanvas(Object()) || !scene.MainCamera())
        return {event.screenPosition.x, event.screenPosition.y, screenPoint.z};
    return scene.MainCamera()->ScreenToWorld({event.screenPosition.x, event.screenPosition.y, screenPoint.z});
}

void ItemDrag2::PickUp(const PointerEvent& event)
{
    if (!IsLive() || !gc)
        return;
    gc->isItemDragging = true;
    gc->currentParentCell = Object().Parent();
    Object().SetParent(&gc->dummyBgImage->Object(), true);
    offset = Object().WorldPosition() - PointerPoint(event);
}

void ItemDrag2::Drag(const PointerEvent& event)
{
    if (!IsLive() || !gc || Object().Parent() != &gc->dummyBgImage->Object())
        return;
    Object().SetWorldPosition(PointerPoint(event) + offset);
}

void ItemDrag2::Release(const PointerEvent&)
{
    if (!IsLive() || !gc || Object().Parent() != &gc->dummyBgImage->Object())
        return;
    gc->isItemDragging = false;
    gc->PlaceObject(Object());
}

} // namespace moonbrew
