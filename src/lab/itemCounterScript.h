#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// The count label of an inventory cell.
class itemCounterScript : public Cloneable<itemCounterScript, Behaviour>
{
public:
    const char* TypeName() const override { return "itemCounterScript"; }
    void VisitFields(FieldVisitor& v) override;

    // The plate the count is drawn on, if any: an empty cell reads 0 but
    // shows no plate and no number, which would only clutter the stock.
    SceneObject* badge = nullptr;

    // Shows the number of items in `parentCell`: its children, and the
    // items counted beneath them when it is a cell slot. A number too long
    // for the label's box at the scene's size is drawn smaller.
    void UpdateCellCounter(const SceneObject& parentCell);

private:
    float fullFontSize = 0.0f; // the scene's size, taken at the first count
};

} // namespace moonbrew
