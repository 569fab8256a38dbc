#include "lab/CellData.h"

#include "lab/ItemData.h"
#include "lab/itemCounterScript.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

void CellData::VisitFields(FieldVisitor& v)
{
    Visit(v, "cellId", cellId);
    Visit(v, "cellCounter", cellCounter);
    Visit(v, "itemsBeneath", itemsBeneath);
}

void CellData::AddBeneath(const SceneObject& itemTemplate, int count)
{
    beneathTemplate = &itemTemplate;
    itemsBeneath += count;
}

int CellData::ItemCount() const
{
    return Object().ChildCount() + itemsBeneath;
}

void CellData::ShowItemsBeneath()
{
    while (itemsBeneath > 0 && beneathTemplate && Object().ChildCount() < kShownItems)
    {
        GetScene().Copy(*beneathTemplate, Object());
        --itemsBeneath;
    }
}

void CellData::UpdateCell()
{
    // The kind and the count are those of the slot's children together with
    // the items beneath them, which are shown first so that a slot with
    // items never lies empty.
    ShowItemsBeneath();
    const SceneObject* first = Object().Child(0);
    const ItemData* data = first ? first->Get<ItemData>() : nullptr;
    cellId = data ? data->itemId : 0;
    if (cellCounter)
        if (itemCounterScript* counter = cellCounter->Object().Get<itemCounterScript>())
            counter->UpdateCellCounter(Object());
    UpdatePosition();
}

void CellData::UpdatePosition()
{
    // Items join a slot only at its end (a new item, an item put back), and
    // each join is followed by this call, so the children that are away from
    // the slot are the last ones: walking back to the first child that lies
    // on the slot moves every one, without walking a large stack each time.
    const auto& items = Object().Children();
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        SceneObject* item = *it;
        if (item->localPosition == Vec3{})
            break;
        item->localPosition = {};
    }
}

} // namespace moonbrew
