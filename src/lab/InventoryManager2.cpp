#include "lab/InventoryManager2.h"

#include <algorithm>
#include <array>

#include "lab/CellData.h"
#include "lab/GameControllerCraftingScene2.h"
#include "lab/GrimoireNotes.h"
#include "lab/ItemDrag2.h"
#include "lab/ItemManager2.h"
#include "platform/Clock.h"
#include "platform/PointerRelay.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

// How often the lab looks for goods that arrived from outside it.
constexpr float kArrivalCheckSeconds = 0.5f;

struct KindCount
{
    int id = 0;
    int count = 0;
};

// The kinds in a list of item ids, in the order in which they first appear,
// each with its number of items. The catalogue's kinds are counted in a
// table; any other id is counted by a search among the few kinds found.
std::vector<KindCount> KindsInOrder(const std::vector<int>& ids)
{
    constexpr int kTableSize = 16;
    std::array<int, kTableSize> counts{};
    std::vector<KindCount> kinds;
    for (int id : ids)
    {
        if (id >= 0 && id < kTableSize)
        {
            if (counts[static_cast<size_t>(id)]++ == 0)
                kinds.push_back({id, 0});
            continue;
        }
        auto found =
            std::find_if(kinds.begin(), kinds.end(), [id](const KindCount& k) { return k.id == id; });
        if (found == kinds.end())
            found = kinds.insert(kinds.end(), {id, 0});
        ++found->count;
    }
    for (KindCount& kind : kinds)
        if (kind.id >= 0 && kind.id < kTableSize)
            kind.count = counts[static_cast<size_t>(kind.id)];
    return kinds;
}

} // namespace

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
    savedKnown = inventoryStringNew;
    // Every decoded item joins the list in string order, as adding them one
    // by one would. They are placed kind by kind, in the order in which the
    // kinds first appear: nothing leaves a cell meanwhile, so each kind takes
    // the cell that adding its items one by one gives it, and a stock of a
    // hundred thousand items costs a refresh a kind rather than one an item.
    inventory = DecodeInventory(inventoryStringNew);
    for (const KindCount& kind : KindsInOrder(inventory))
    {
        ArrangeInventoryBox(kind.id, kind.count);
        grimoire::NoteHeld(prefs, kind.id);
    }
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
        grimoire::NoteHeld(prefs, value);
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
    // An item in the stock has its page in the grimoire.
    grimoire::NoteHeld(Prefs(), itemId);
}

void InventoryManager2::RemoveFromInventory(int itemId)
{
    TakeArrivals();
    const auto found = std::find(inventory.begin(), inventory.end(), itemId);
    if (found != inventory.end())
        inventory.erase(found);
    for (CellData* slot : slots)
        slot->UpdateCell();
    gc->SaveToSavedInventory(inventory);
    KnowSaved();
}

void InventoryManager2::OnFrame()
{
    // Late arrivals are rare: a look twice a second shows them soon enough,
    // and every write of the lab looks first.
    sinceArrivalCheck += Time().DeltaTime();
    if (sinceArrivalCheck < kArrivalCheckSeconds)
        return;
    sinceArrivalCheck = 0.0f;
    TakeArrivals();
}

void InventoryManager2::TakeArrivals()
{
    // Nothing at all written since the lab last matched the saved inventory:
    // nothing can have arrived, and the string (as long as the stock) need
    // not be read.
    const PreferenceStore& prefs = Prefs();
    if (savedKnownAt && *savedKnownAt == prefs.Changes())
        return;
    const std::string stored = prefs.GetString(keys::kSavedInventory);
    if (stored != savedKnown)
    {
        // Others only ever append: what follows the lab's own string arrived.
        if (stored.size() > savedKnown.size() && stored.compare(0, savedKnown.size(), savedKnown) == 0)
            for (const int id : DecodeInventory(std::string_view(stored).substr(savedKnown.size())))
                PopulateInventory(id);
        savedKnown = stored;
    }
    savedKnownAt = prefs.Changes();
}

void InventoryManager2::KnowSaved()
{
    const PreferenceStore& prefs = Prefs();
    savedKnown = prefs.GetString(keys::kSavedInventory);
    savedKnownAt = prefs.Changes();
}

void InventoryManager2::ArrangeInventoryBox(int itemId, int count)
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
    // The new items go beneath the ones the cell shows; the refresh makes a
    // scene object for each one that the slot needs to show.
    target->AddBeneath(*item, count);
    target->UpdateCell();
}

} // namespace moonbrew
