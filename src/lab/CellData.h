#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class Label;

// The slot of an inventory cell: the items stored in the cell are its
// children, lying on one another at its position.
//
// A stock may hold a hundred thousand items, and only the top one of a slot
// is ever seen or touched. So a slot may count items of its kind beneath the
// ones it shows without making scene objects for them: it keeps two shown
// (the top, and the one the player sees while the top is carried away) and
// makes the next from the item template whenever it is refreshed with fewer.
// The count and the kind stay those of every item in the cell, shown or not.
class CellData : public Cloneable<CellData, Behaviour>
{
public:
    // The items a slot keeps as scene objects while it has more beneath.
    static constexpr int kShownItems = 2;

    const char* TypeName() const override { return "CellData"; }
    void VisitFields(FieldVisitor& v) override;

    int cellId = 0;               // the item id stored here, 0 when empty
    Label* cellCounter = nullptr; // carries an itemCounterScript
    int itemsBeneath = 0;         // items of the kind with no scene object yet

    void OnStart() override { UpdateCell(); }

    void UpdateCell();
    void UpdatePosition();

    // Counts `count` more items of the template's kind beneath the shown
    // ones; the next refresh shows them as the slot needs them.
    void AddBeneath(const SceneObject& itemTemplate, int count);
    // Every item in the cell: those shown and those beneath.
    int ItemCount() const;

private:
    // Makes scene objects for items beneath until the slot shows enough.
    void ShowItemsBeneath();

    const SceneObject* beneathTemplate = nullptr;
};

} // namespace moonbrew
