/*
 * Carries out clicks, switching and grid placement for screen elements. Both Click methods stop
 * when the element cannot react; a toggle's then goes through SetIsOn, which updates the picture
 * before telling the handlers.
 */
#include "platform/Ui.h"

#include <algorithm>

#include "platform/SceneObject.h"

namespace moonbrew
{

bool Button::Click()
{
    if (!CanReact())
        return false;
    // Handlers may add handlers or destroy things; run a snapshot.
    const auto handlers = onClick;
    for (const auto& handler : handlers)
        handler(Object());
    return true;
}

void Toggle::SetIsOn(bool on)
{
    if (on == isOn)
        return;
    isOn = on;
    ShowState();
    const auto handlers = onValueChanged;
    // isOn is read for each call, so once a handler flips the toggle, later handlers get the new
    // value.
    for (const auto& handler : handlers)
        handler(Object(), isOn);
}

bool Toggle::Click()
{
    if (!CanReact())
        return false;
    SetIsOn(!isOn);
    return true;
}

void Toggle::ShowState()
{
    Image* image = Object().Get<Image>();
    const Sprite& wanted = isOn ? onSprite : offSprite;
    if (image && wanted)
        image->sprite = wanted;
}

void GridLayout::Arrange()
{
    std::vector<SceneObject*> placed;
    for (SceneObject* child : Object().Children())
        if (child->ActiveFlag())
            placed.push_back(child);
    if (placed.empty())
        return;
    const int cols = std::max(1, columns);
    // Rounds up: 5 children in 4 columns give (5 + 3) / 4 = 2 rows.
    const int rows = (static_cast<int>(placed.size()) + cols - 1) / cols;
    const int usedCols = std::min(cols, static_cast<int>(placed.size()));
    const float width = usedCols * cellSize.x + (usedCols - 1) * spacing.x;
    const float height = rows * cellSize.y + (rows - 1) * spacing.y;
    for (size_t i = 0; i < placed.size(); ++i)
    {
        const int col = static_cast<int>(i) % cols;
        const int row = static_cast<int>(i) / cols;
        Vec3& p = placed[i]->localPosition;
        // Positions are cell centres: two columns 100 wide with spacing 10 make a width of 210, so
        // x is -55 and 55.
        p.x = -width / 2 + cellSize.x / 2 + col * (cellSize.x + spacing.x);
        p.y = -height / 2 + cellSize.y / 2 + row * (cellSize.y + spacing.y);
    }
}

} // namespace moonbrew
