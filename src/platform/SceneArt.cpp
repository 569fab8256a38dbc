#include "platform/SceneArt.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

// A template that is not part of a canvas may still be copied onto one (an
// item dragged in a panel), where a world unit's size would make it dozens of
// times too large: sizes past a few canvas widths are not drawn whole and are
// left out.
constexpr float kLargestCanvasWidths = 3.0f;

void AddTree(const SceneObject& object, std::vector<const SceneObject*>& out)
{
    out.push_back(&object);
    for (const SceneObject* child : object.Children())
        AddTree(*child, out);
}

} // namespace

std::vector<const SceneObject*> ObjectsToPrepare(const Scene& scene, size_t& sceneObjects)
{
    std::vector<const SceneObject*> objects;
    for (const SceneObject* object : scene.AllObjects())
        objects.push_back(object);
    sceneObjects = objects.size();
    std::stable_partition(objects.begin(), objects.end(),
                          [](const SceneObject* object) { return object->ActiveInTree(); });
    for (const SceneObject* root : scene.Templates())
        AddTree(*root, objects);
    return objects;
}

std::vector<ArtUse> SceneArt(const Scene& scene, float canvasScale)
{
    size_t sceneObjects = 0;
    const std::vector<const SceneObject*> objects = ObjectsToPrepare(scene, sceneObjects);
    const Camera* camera = scene.MainCamera();
    std::vector<ArtUse> uses;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const SceneObject* object = objects[i];
        const Image* image = object->Get<Image>();
        if (!image || image->sprite.name.empty())
            continue;
        // Templates are copied into the world unless they are part of a canvas.
        const bool onScreen = scene.IsOnCanvas(*object);
        if (!onScreen && !camera)
            continue;
        const float unit = canvasScale * (onScreen ? 1.0f : camera->PixelsPerUnit());
        const Vec3 scale = object->WorldScale();
        const ArtUse use{image->sprite.name,
                         {std::abs(image->size.x * scale.x) * unit, std::abs(image->size.y * scale.y) * unit},
                         i < sceneObjects && !object->ActiveInTree()};
        if (std::max(use.pixels.x, use.pixels.y) > kLargestCanvasWidths * Input::kCanvasSize.x * canvasScale)
            continue;
        const bool listed =
            std::any_of(uses.begin(), uses.end(),
                        [&](const ArtUse& u) { return u.sprite == use.sprite && u.pixels == use.pixels; });
        if (!listed)
            uses.push_back(use);
    }
    return uses;
}

} // namespace moonbrew
