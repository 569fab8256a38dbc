#include "lab/itemCounterScript.h"

#include <string>

#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

void itemCounterScript::UpdateCellCounter(const SceneObject& parentCell)
{
    if (Label* label = Object().Get<Label>())
        label->text = std::to_string(parentCell.ChildCount());
}

} // namespace moonbrew
