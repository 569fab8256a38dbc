/*
 * Keeps a list of item ids and shows each addition as an item object copied into a cell. AddItem
 * extends the list before it asks CellFor for a place, while RemoveItem changes the list alone.
 */
#include "lab/InventoryManager.h"

#include <algorithm>

#include "platform/Ui.h"
#include "lab/CellData.h"
#include "lab/GameControllerCraftingScene.h"
#include "lab/ItemDrag.h"
#include "lab/ItemManager.h"
#include "platform/Log.h"
#include "platform/Scene.h"

namespace moonbrew
{

void InventoryManager::VisitFields(FieldVisitor& v)
{
    Visit(v, "inventory", inventory);
    Visit(v, "inventoryCells", inventoryCells);
    Visit(v, "im", im);
    Visit(v, "gc", gc);
}

// A cell already holding the kind wins over an earlier empty one, whose id is 0: with cells 0, 4,
// 0, id 4 takes the second and id 5 the first.
SceneObject* InventoryManager::CellFor(int id) const
{
    const auto holds = [](SceneObject* cell, int kind)
    {
        const CellData* data = cell ? cell->Get<CellData>() : nullptr;
        return data && data->cellId == kind;
    };
    for (SceneObject* cell : inventoryCells)
        if (holds(cell, id))
            return cell;
    for (SceneObject* cell : inventoryCells)
        if (holds(cell, 0))
            return cell;
    return nullptr;
}

void InventoryManager::AddItem(int id)
{
    inventory.push_back(id);
    SceneObject* cell = CellFor(id);
    SceneObject* original = im ? im->Template(id) : nullptr;
    // No cell for it: the id stays in the stock with nothing on screen.
    if (!cell || !original)
        return;
    SceneObject& item = GetScene().Copy(*original, *cell);
    Logger().Info(item.name);
    // ItemDrag ignores presses while its controller is null, so the copy is given one here.
    if (ItemDrag* drag = item.Get<ItemDrag>())
        drag->gc = gc;
    cell->Get<CellData>()->UpdateCell();
}

void InventoryManager::RemoveItem(int id)
{
    const auto found = std::find(inventory.begin(), inventory.end(), id);
    if (found != inventory.end())
        inventory.erase(found);
}

} // namespace moonbrew
