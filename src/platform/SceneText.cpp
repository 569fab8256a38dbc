/*
 * Lists the distinct label texts of a scene with the pixel size and wrap width they are drawn at.
 * Objects are taken in the order ObjectsToPrepare gives, and the first label on each is measured
 * by LabelText.
 */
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
    size_t sceneObjects = 0;
    const std::vector<const SceneObject*> objects = ObjectsToPrepare(scene, sceneObjects);
    std::vector<TextUse> uses;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SceneObject* object = objects[i];
        const Label* label = object->Get<Label>();
        if (!label || label->text.empty())
            continue;
        // On a canvas a label takes its object's scale; in the world (a
        // pop-up text) its font and box are in canvas pixels.
        TextUse use;
        if (scene.IsOnCanvas(*object))
        {
            // Vertical scale sizes the font and horizontal scale the box, without sign, so
            // mirrored objects measure alike. At canvas scale 2, a 100 wide label scaled -1.5
            // across gets a 300 pixel box.
            const Vec3 scale = object->WorldScale();
            use = LabelText(*label, canvasScale * std::abs(scale.y),
                            std::abs(label->size.x * scale.x) * canvasScale);
        }
        else
            use = LabelText(*label, canvasScale, std::abs(label->size.x) * canvasScale);
        // Objects from index sceneObjects on are never marked hidden, even when inactive.
        use.hidden = i < sceneObjects && !object->ActiveInTree();
        // The hidden mark is not compared, so the first entry's mark stands for later duplicates.
        const bool listed = std::any_of(uses.begin(), uses.end(),
                                        [&](const TextUse& u) {
                                            return u.text == use.text && u.pixels == use.pixels &&
                                                   u.wrap == use.wrap && u.align == use.align;
                                        });
        if (!listed)
            uses.push_back(use);
    }
    return uses;
}

} // namespace moonbrew
