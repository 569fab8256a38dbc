#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace moonbrew
{

class CellData;
class GameControllerCraftingScene2;
class ItemManager2;

// The lab's stock: the list of item ids, shown as items lying in twelve
// cells, one kind a cell; and the potions already in the three holders.
class InventoryManager2 : public Cloneable<InventoryManager2, Behaviour>
{
public:
    const char* TypeName() const override { return "InventoryManager2"; }
    void VisitFields(FieldVisitor& v) override;

    ItemManager2* itemManagerObject = nullptr;
    GameControllerCraftingScene2* gc = nullptr;
    SceneObject* inventoryBox = nullptr;
    int inventorySlotLimit = 12;
    SceneObject* cell = nullptr; // the cell template
    SceneObject* holder1 = nullptr;
    SceneObject* holder2 = nullptr;
    SceneObject* holder3 = nullptr;
    std::string inventoryStringNew;
    std::vector<int> inventory;

    void OnStart() override;
    void OnFrame() override;

    void PopulateInventory(int itemId);
    void RemoveFromInventory(int itemId);

    // Goods appended to the saved inventory from outside the lab while it is
    // open (a shop purchase whose report the store sent after the shop had
    // closed) join the stock, so that the lab's next rewrite of the saved
    // inventory from its list keeps them.
    void TakeArrivals();
    // The saved inventory as it stands now is the lab's own doing (it has
    // just appended to it).
    void KnowSaved();

private:
    // Places `count` new items of a kind, as many copies of one placement.
    void ArrangeInventoryBox(int itemId, int count = 1);
    void ShowHolders();

    // The cells' slots in cell order, found once when the cells are made.
    std::vector<CellData*> slots;
    // The saved inventory as the lab last read or wrote it, and the store's
    // change count when it last matched the store (none before the first
    // look).
    std::string savedKnown;
    std::optional<std::uint64_t> savedKnownAt;
    float sinceArrivalCheck = 0.0f;
};

} // namespace moonbrew
