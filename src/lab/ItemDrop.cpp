/*
 * Offers its object to the crafting controller as the drop target while an item is dragged over
 * it.
 */
#include "lab/ItemDrop.h"

#include "lab/GameControllerCraftingScene.h"

namespace moonbrew
{

void ItemDrop::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "droppable", droppable);
}

void ItemDrop::MouseEntered()
{
    if (!gc || !gc->isItemDragging || !droppable)
        return;
    gc->droppable = true;
    gc->newParentCell = &Object();
}

void ItemDrop::MouseExited()
{
    // Leaves droppable unchecked, so a target turned off mid-hover is still withdrawn.
    if (!gc || !gc->isItemDragging)
        return;
    gc->droppable = false;
    gc->newParentCell = nullptr;
}

} // namespace moonbrew
