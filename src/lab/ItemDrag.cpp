#include "lab/ItemDrag.h"

#include "lab/GameControllerCraftingScene.h"
#include "platform/Camera.h"
#include "platform/Log.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace moonbrew
{

void ItemDrag::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "offset", offset);
}

Vec3 ItemDrag::PointerPoint(const PointerEvent& event) const
{
    // On the canvas the pointer's point is the item's own space; in the world
    // it is the camera's point at the item's depth.
    const Scene& scene = GetScene();
    const float depth = Object().WorldPosition().z;
    if (scene.IsOnCanvas(Object()) || !scene.MainCamera())
        return {event.screenPosition.x, event.screenPosition.y, depth};
    return scene.MainCamera()->ScreenToWorld({event.screenPosition.x, event.screenPosition.y, depth});
}

void ItemDrag::Press(const PointerEvent& event)
{
    if (!IsLive() || !gc)
        return;
    gc->isItemDragging = true;
    gc->heldItem = &Object();
    offset = Object().WorldPosition() - PointerPoint(event);
    GetScene().Platform().log.Info(gc->isItemDragging ? "True" : "False");
    // Its cell moves to the end of its row of siblings, so that the item is
    // drawn over the other cells while it travels.
    if (SceneObject* cell = Object().Parent())
        cell->SetParent(cell->Parent(), true);
}

void ItemDrag::Drag(const PointerEvent& event)
{
    if (!IsLive() || !gc || !gc->isItemDragging)
        return;
    Object().SetWorldPosition(PointerPoint(event) + offset);
}

void ItemDrag::Release(const PointerEvent&)
{
    if (!IsLive() || !gc || !gc->isItemDragging)
        return;
    gc->isItemDragging = false;
    gc->heldItem = nullptr;
    gc->currentParentCell = Object().Parent();
    gc->PlaceObject(Object());
}

} // namespace moonbrew
