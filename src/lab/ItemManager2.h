#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace moonbrew
{

// The item catalogue: the item templates, indexed by item id (berries 1 to 6,
// potions 10 to 14; the other entries are never asked for).
class ItemManager2 : public Cloneable<ItemManager2, Behaviour>
{
public:
    const char* TypeName() const override { return "ItemManager2"; }
    void VisitFields(FieldVisitor& v) override;

    std::vector<SceneObject*> itemList;

    // The template for an id up to 14; none for 15 or more.
    SceneObject* PickItemFromList(int itemid) const;
};

} // namespace moonbrew
