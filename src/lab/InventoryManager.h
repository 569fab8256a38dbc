#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameControllerCraftingScene;
class ItemManager;

// The first-generation lab's stock: the list of item ids the scene starts
// with, and the ten cells that show them. Nothing of it is saved.
class InventoryManager : public Cloneable<InventoryManager, Behaviour>
{
public:
    const char* TypeName() const override { return "InventoryManager"; }
    void VisitFields(FieldVisitor& v) override;

    std::vector<int> inventory;               // supplied by the scene
    std::vector<SceneObject*> inventoryCells; // cells 0 to 9
    ItemManager* im = nullptr;
    GameControllerCraftingScene* gc = nullptr;

    // Appends `id` to the stock and places a new item object for it.
    void AddItem(int id);
    // Removes the first `id` from the stock; no cell is refreshed here.
    void RemoveItem(int id);

private:
    SceneObject* CellFor(int id) const;
};

} // namespace moonbrew
