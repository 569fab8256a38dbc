#include "lab/InventoryManager2.h"

#include <algorithm>
#include <array>

#include "lab/CellData.h"
#include "lab/GameControllerCraftingScene2.h"
#include "lab/ItemDrag2.h"
#include "lab/ItemManager2.h"
#include "platform/PointerRelay.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

void InventoryManager2::VisitFields(FieldVisitor& v)
{
    Visit(v, "itemManagerObject", itemManagerObject);
    Visit(v, "gc", gc);
    Visit(v, "inventoryBox", inventoryBox);
    Visit(v, "inventorySlotLimit", inventorySlotLimit);
    Visit(v, "cell", cell);
    Visit(v, "holder1", holder1);
    Visit(v, "holder2", holder2);
    Visit(v, "holder3", holder3);
    Visit(v, "inventoryStringNew", inventoryStringNew);
    Visit(v, "inventory", inventory);
}

void InventoryManager2::OnStart()
{
    PreferenceStore& prefs = Prefs();
    // Ingredients that lay in the cauldron when the game last ended go back
    // to the stock first, as leaving the lab would have given them back.
    if (prefs.HasKey(keys::kCauldronIngredients))
    {
        AppendToSavedInventory(prefs, prefs.GetString(keys::kCauldronIngredients));
        prefs.SetString(keys::kCauldronIngredients, "");
    }

    inventory.clear();
    slots.clear();
    for (int i = 0; i < inventorySlotLimit; ++i)
    {
        SceneObject& made = GetScene().Copy(*cell, *inventoryBox);
        if (SceneObject* slot = made.Child(0))
            slots.push_back(slot->Get<CellData>());
    }
    if (prefs.HasKey(keys::kSavedInventory))
        inventoryStringNew = prefs.GetString(keys::kSavedInventory);
    for (int id : DecodeInventory(inventoryStringNew))
        PopulateInventory(id);
    ShowHolders();
}

void InventoryManager2::ShowHolders()
{
    PreferenceStore& prefs = Prefs();
    const std::array<SceneObject*, 3> holders = {holder1, holder2, holder3};
    for (size_t n = 0; n < holders.size(); ++n)
    {
        const auto key = keys::kHolder[n];
        if (!prefs.HasKey(key))
        {
            prefs.SetInt(key, 0);
            continue;
        }
        const int value = prefs.GetInt(key);
        if (value == 0)
            continue;
        const SceneObject* potion = itemManagerObject->PickItemFromList(value);
        if (!potion)
            continue;
        GetScene().Copy(*potion, *holders[n]);
        SceneObject* shown = holders[n]->Child(0);
        shown->SetWorldPosition(holders[n]->WorldPosition());
        if (ItemDrag2* drag = shown->Get<ItemDrag2>())
            drag->SetEnabled(false);
        if (PointerRelay* relay = shown->Get<PointerRelay>())
            relay->SetEnabled(false);
    }
}

void InventoryManager2::PopulateInventory(int itemId)
{
    inventory.push_back(itemId);
    ArrangeInventoryBox(itemId);
}

void InventoryManager2::RemoveFromInventory(int itemId)
{
    const auto found = std::find(inventory.begin(), inventory.end(), itemId);
    if (found != inventory.end())
        inventory.erase(found);
    for (CellData* slot : slots)
        slot->UpdateCell();
    gc->SaveToSavedInventory(inventory);
}

void InventoryManager2::ArrangeInventoryBox(int itemId)
{
    CellData* target = nullptr;
    for (CellData* slot : slots)
        if (slot->cellId == itemId)
        {
            target = slot;
            break;
        }
    if (!target)
        for (CellData* slot : slots)
            if (slot->cellId == 0)
            {
                target = slot;
                break;
            }
    const SceneObject* item = itemManagerObject->PickItemFromList(itemId);
    if (!target || !item)
        return;
    GetScene().Copy(*item, target->Object());
    target->UpdateCell();
}

} // namespace moonbrew
