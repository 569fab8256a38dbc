#include "lab/EmptyStockNote.h"

#include "lab/GameControllerCraftingScene2.h"
#include "lab/InventoryManager2.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void EmptyStockNote::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "im", im);
    Visit(v, "note", note);
}

void EmptyStockNote::OnFrame()
{
    if (note)
        note->SetActive(NothingToBrew());
}

bool EmptyStockNote::NothingToBrew() const
{
    if (!gc || !im || !im->inventory.empty())
        return false;
    // A held item is still in the stock's list until it lands, so the drag
    // is counted only for safety; the cauldron counts until a brew is done,
    // and then the product box holds the brew until it is taken or thrown.
    const bool productShows = gc->productShowingBox && gc->productShowingBox->ActiveFlag();
    return gc->numberOfIngredients == 0 && !gc->isItemDragging && !productShows;
}

} // namespace moonbrew
