#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// The count label of an inventory cell.
class itemCounterScript : public Cloneable<itemCounterScript, Behaviour>
{
public:
    const char* TypeName() const override { return "itemCounterScript"; }

    // Shows the number of children of `parentCell`.
    void UpdateCellCounter(const SceneObject& parentCell);
};

} // namespace moonbrew
