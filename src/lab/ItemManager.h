#pragma once

#include <vector>

#include "platform/Behaviour.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

// The first-generation lab's item catalogue: ten item templates, indexed by
// item id 0 to 9.
class ItemManager : public Cloneable<ItemManager, Behaviour>
{
public:
    const char* TypeName() const override { return "ItemManager"; }
    void VisitFields(FieldVisitor& v) override { Visit(v, "items", items); }

    std::vector<SceneObject*> items;

    // The template of item `id`, or none outside the catalogue.
    SceneObject* Template(int id) const
    {
        return id >= 0 && id < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(id)] : nullptr;
    }
};

} // namespace moonbrew
