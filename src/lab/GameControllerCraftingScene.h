#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// The first-generation lab's controller: the bookkeeping of one drag, and
// placing an item where it was let go.
class GameControllerCraftingScene : public Cloneable<GameControllerCraftingScene, Behaviour>
{
public:
    const char* TypeName() const override { return "GameControllerCraftingScene"; }
    void VisitFields(FieldVisitor& v) override;

    bool droppable = false;                   // a dragged item is over a target that takes it
    bool isItemDragging = false;              // between an item's press and its release
    SceneObject* currentParentCell = nullptr; // the cell the dragged item came from
    SceneObject* newParentCell = nullptr;     // the drop target under the pointer, if any
    SceneObject* heldItem = nullptr;          // the item being dragged, if any

    void OnStart() override;
    // Going to the background: an item in hand goes back onto its cell, and
    // a late release drops nothing.
    void OnFocusLost() override;

    // Puts a released item into the drop target under the pointer, or back
    // into its cell.
    void PlaceObject(SceneObject& item);
};

} // namespace moonbrew
