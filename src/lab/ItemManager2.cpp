/*
 * Bounds-checked lookup of item templates by id.
 */
#include "lab/ItemManager2.h"

#include "platform/SceneObject.h"

namespace moonbrew
{

void ItemManager2::VisitFields(FieldVisitor& v)
{
    Visit(v, "itemList", itemList);
}

SceneObject* ItemManager2::PickItemFromList(int itemid) const
{
    // Id 14 still needs a list of at least 15 entries; a shorter one gives null.
    if (itemid > 14 || itemid < 0 || static_cast<size_t>(itemid) >= itemList.size())
        return nullptr;
    return itemList[static_cast<size_t>(itemid)];
}

} // namespace moonbrew
