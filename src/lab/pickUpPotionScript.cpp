/*
 * Makes this holder the crafting controller's drop target while the pointer is over it.
 */
#include "lab/pickUpPotionScript.h"

#include "lab/GameControllerCraftingScene2.h"

namespace moonbrew
{

void pickUpPotionScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
}

void pickUpPotionScript::OnPointerEnter(const PointerEvent&)
{
    gc->canDropHere = true;
    gc->newParentCell = &Object();
}

void pickUpPotionScript::OnPointerLeave(const PointerEvent&)
{
    gc->canDropHere = false;
    // Falls back to the current parent cell, not to null as ItemDrop does.
    gc->newParentCell = gc->currentParentCell;
}

} // namespace moonbrew
