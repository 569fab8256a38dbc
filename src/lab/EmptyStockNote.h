#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameControllerCraftingScene2;
class InventoryManager2;

// Tells a player with nothing to brew where ingredients come from: the note
// over the stock's cells shows while the stock is empty and nothing waits
// elsewhere to come back to it, none in the cauldron, in hand or in the
// product box. It goes the frame an item joins the stock.
class EmptyStockNote : public Cloneable<EmptyStockNote, Behaviour>
{
public:
    const char* TypeName() const override { return "EmptyStockNote"; }
    void VisitFields(FieldVisitor& v) override;

    GameControllerCraftingScene2* gc = nullptr;
    InventoryManager2* im = nullptr;
    SceneObject* note = nullptr; // shown and hidden; not this behaviour's own object

    void OnFrame() override;

    // Whether the lab has nothing at all to brew or to take.
    bool NothingToBrew() const;
};

} // namespace moonbrew
