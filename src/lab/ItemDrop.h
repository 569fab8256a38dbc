#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameControllerCraftingScene;

// A drop target of the first-generation lab (every cell, and the cauldron).
// The target's pointer relay calls MouseEntered and MouseExited.
class ItemDrop : public Cloneable<ItemDrop>
{
public:
    const char* TypeName() const override { return "ItemDrop"; }
    void VisitFields(FieldVisitor& v) override;

    GameControllerCraftingScene* gc = nullptr;
    bool droppable = true; // the cauldron turns it off while it is full

    void MouseEntered();
    void MouseExited();
};

} // namespace moonbrew
