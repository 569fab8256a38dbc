/*
 * Ends a drag in one of two ways. A release reparents the item to the cell under the pointer when
 * that cell takes its kind, or else back to the cell it came from. A loss of focus drops the drag
 * flags and settles the item on its current parent.
 */
#include "lab/GameControllerCraftingScene.h"

#include "platform/Ui.h"
#include "lab/CellData.h"
#include "lab/ItemData.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

namespace
{

// Items lie in front of their cell.
constexpr float kItemDepth = -1.0f;

void PutInto(SceneObject& item, SceneObject& cell)
{
    item.SetParent(&cell, true);
    const Vec3 at = cell.WorldPosition();
    item.SetWorldPosition({at.x, at.y, kItemDepth});
}

// Skips a null cell and one with no CellData, so a move needs no source cell.
void Refresh(SceneObject* cell)
{
    if (CellData* data = cell ? cell->Get<CellData>() : nullptr)
        data->UpdateCell();
}

} // namespace

void GameControllerCraftingScene::VisitFields(FieldVisitor& v)
{
    Visit(v, "droppable", droppable);
    Visit(v, "isItemDragging", isItemDragging);
    Visit(v, "currentParentCell", currentParentCell);
    Visit(v, "newParentCell", newParentCell);
}

void GameControllerCraftingScene::OnStart()
{
    droppable = false;
    isItemDragging = false;
}

void GameControllerCraftingScene::OnFocusLost()
{
    if (!isItemDragging || !heldItem)
        return;
    isItemDragging = false;
    droppable = false;
    if (SceneObject* cell = heldItem->Parent())
        PutInto(*heldItem, *cell);
    heldItem = nullptr;
}

void GameControllerCraftingScene::PlaceObject(SceneObject& item)
{
    Logger().Info(std::string("droppable = ") + (droppable ? "True" : "False"));
    const ItemData* data = item.Get<ItemData>();
    const CellData* target = newParentCell ? newParentCell->Get<CellData>() : nullptr;
    // A cell with cellId 0 takes any kind; one with cellId 4 takes only items whose itemId is 4.
    const bool accepted =
        droppable && data && target && (data->itemId == target->cellId || target->cellId == 0);
    if (accepted)
    {
        PutInto(item, *newParentCell);
        // The target first: its refresh moves its items onto it.
        Refresh(newParentCell);
        Refresh(currentParentCell);
        return;
    }
    if (currentParentCell)
        PutInto(item, *currentParentCell);
}

} // namespace moonbrew
