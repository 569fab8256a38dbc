#include "lab/itemCounterScript.h"

#include <algorithm>
#include <cmath>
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
    {
        label->text = std::to_string(count);
        // A digit of the game's font is a little under six tenths of an em
        // wide: a long count shrinks until all its digits fit the box.
        constexpr float kDigitEms = 0.6f;
        if (fullFontSize <= 0.0f)
            fullFontSize = label->fontSize;
        const float fitting = label->size.x / (kDigitEms * static_cast<float>(label->text.size()));
        label->fontSize = std::min(fullFontSize, std::floor(fitting));
    }
    if (badge)
        badge->SetActive(count > 0);
}

} // namespace moonbrew
