#pragma once

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace moonbrew
{

class GameControllerCraftingScene;

// Drags an item of the first-generation lab: it follows the pointer at the
// grip it was taken, stays a child of its cell meanwhile, and is placed by
// the controller when let go. The item's pointer relay calls the three
// operations.
class ItemDrag : public Cloneable<ItemDrag>
{
public:
    const char* TypeName() const override { return "ItemDrag"; }
    void VisitFields(FieldVisitor& v) override;

    GameControllerCraftingScene* gc = nullptr;
    Vec3 offset; // the item's position minus the pointer's, taken at the press

    void Press(const PointerEvent& event);
    void Drag(const PointerEvent& event);
    void Release(const PointerEvent& event);

private:
    Vec3 PointerPoint(const PointerEvent& event) const;
};

} // namespace moonbrew
