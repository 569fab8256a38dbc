#pragma once

#include <string>

#include "platform/Component.h"

namespace moonbrew
{

// What an item is: set on each item template by the scene, read by the lab.
class ItemData : public Cloneable<ItemData>
{
public:
    const char* TypeName() const override { return "ItemData"; }
    void VisitFields(FieldVisitor& v) override
    {
        Visit(v, "itemId", itemId);
        Visit(v, "itemName", itemName);
        Visit(v, "itemDuration", itemDuration);
        Visit(v, "itemBenefit", itemBenefit);
    }

    int itemId = 0;
    std::string itemName;
    int itemDuration = 0; // whole seconds of a potion's effect; 0 or less is instant
    std::string itemBenefit;
};

} // namespace moonbrew
