#include "lab/itemCounterScript.h"

#include <string>

#include "lab/CellData.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

void itemCounterScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "badge", badge);
}

void itemCounterScript::UpdateCellCounter(const SceneObject& parentCell)
{
    const CellData* cell = parentCell.Get<CellData>();
    const int count = cell ? cell->ItemCount() : parentCell.ChildCount();
    if (Label* label = Object().Get<Label>())
        label->text = std::to_string(count);
    if (badge)
        badge->SetActive(count > 0);
}

} // namespace moonbrew
