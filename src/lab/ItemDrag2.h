#pragma once

#include "platform/Behaviour.h"
#include "platform/Component.h"
#include "platform/Math.h"

namespace moonbrew
{

class GameControllerCraftingScene2;

// Lets the player pick an item up out of its cell, carry it under the finger
// at the grip it was taken, and let go of it for the lab controller to place.
// The scene's pointer relay on the item calls the three operations.
//
// A plain component rather than a behaviour: it has nothing to do in a frame.
class ItemDrag2 : public Cloneable<ItemDrag2>
{
public:
    const char* TypeName() const override { return "ItemDrag2"; }
    void VisitFields(FieldVisitor& v) override;

    GameControllerCraftingScene2* gc = nullptr;
    Vec3 screenPoint; // only z: the screen depth of the pointer's world point
    Vec3 offset;      // the item's position minus the pointer's, at the pick-up

    void PickUp(const PointerEvent& event);
    void Drag(const PointerEvent& event);
    void Release(const PointerEvent& event);

private:
    void LiveChanged(bool live) override;
    // The pointer's point in the item's space at depth screenPoint.z.
    Vec3 PointerPoint(const PointerEvent& event) const;
};

} // namespace moonbrew
