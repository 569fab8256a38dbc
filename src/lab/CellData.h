#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class Label;

// The slot of an inventory cell: the items stored in the cell are its
// children, lying on one another at its position.
class CellData : public Cloneable<CellData, Behaviour>
{
public:
    const char* TypeName() const override { return "CellData"; }
    void VisitFields(FieldVisitor& v) override;

    int cellId = 0;               // the item id stored here, 0 when empty
    Label* cellCounter = nullptr; // carries an itemCounterScript

    void OnStart() override { UpdateCell(); }

    void UpdateCell();
    void UpdatePosition();
};

} // namespace moonbrew
