#include "platform/SceneText.h"

#include <algorithm>
#include <cmath>

#include "platform/Scene.h"
#include "platform/SceneArt.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

TextUse LabelText(const Label& label, float fontScale, float boxWidth)
{
    return {label.text, label.fontSize * fontScale, static_cast<int>(std::floor(boxWidth)), label.alignment};
}

std::vector<TextUse> SceneText(const Scene& scene, float canvasScale)
{
    std::vector<TextUse> uses;
    for (const SceneObject* object : ObjectsToPrepare(scene))
    {
        const Label* label = object->Get<Label>();
        if (!label || label->text.empty())
            continue;
        // On a canvas a label takes its object's scale; in the world (a
        // pop-up text) its font and box are in canvas pixels.
        TextUse use;
        if (scene.IsOnCanvas(*object))
        {
            const Vec3 scale = object->WorldScale();
            use = LabelText(*label, canvasScale * std::abs(scale.y),
                            std::abs(label->size.x * scale.x) * canvasScale);
        }
        else
            use = LabelText(*label, canvasScale, std::abs(label->size.x) * canvasScale);
        if (std::find(uses.begin(), uses.end(), use) == uses.end())
            uses.push_back(use);
    }
    return uses;
}

} // namespace moonbrew
