#include "content/Scenes.h"

#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Ui.h"

namespace moonbrew
{

void RegisterScenes(SceneLoader& loader)
{
    // The intro until the game's own scenes are built.
    loader.Register(0, [](Scene& scene) {
        SceneObject& canvas = scene.Create("Canvas");
        canvas.Add<Canvas>();
        SceneObject& title = scene.Create("Title", &canvas);
        title.localPosition = {640, 360, 0};
        title.Add<Label>("Moonbrew", 96.0f, Vec2{900, 160});
    });
}

} // namespace moonbrew
