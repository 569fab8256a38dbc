#include "content/Kit.h"

#include "content/ServiceLooks.h"
#include "platform/AudioLibrary.h"
#include "platform/Camera.h"
#include "platform/Services.h"
#include "platform/UiKit.h"
#include "shell/GameMusic.h"

namespace moonbrew::kit
{

// The builders give the platform's UI kit the game's own art: its round button, its switch, its click.

AudioClip Clip(Scene& scene, const std::string& name)
{
    return scene.Platform().audio.Clip(name);
}

SceneObject& AddCamera(Scene& scene)
{
    SceneObject& camera = scene.Create("Main Camera");
    camera.localPosition = {0.0f, 0.0f, -10.0f};
    scene.SetMainCamera(&camera.Add<Camera>());
    return camera;
}

SceneObject& AddCanvas(Scene& scene, std::string name, int sortOrder)
{
    return ui::AddCanvas(scene, std::move(name), sortOrder);
}

SceneObject& AddImage(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                      Vec2 size)
{
    return ui::AddImage(scene, parent, std::move(name), std::move(sprite), centre, size);
}

SceneObject& AddShade(Scene& scene, SceneObject& parent, std::string name, Color color)
{
    return ui::AddShade(scene, parent, std::move(name), color);
}

SceneObject& AddLabel(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 centre,
                      Vec2 box, float fontSize, Color color, TextAlign align)
{
    return ui::AddLabel(scene, parent, std::move(name), std::move(text), centre, box, fontSize, color, align);
}

SceneObject& AddButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                       Vec2 size, std::function<void()> onClick)
{
    return ui::AddButton(scene, parent, std::move(name), std::move(sprite), centre, size, std::move(onClick),
                         Clip(scene, art::kClickSound));
}

SceneObject& AddRoundButton(Scene& scene, SceneObject& parent, std::string name, std::string icon,
                            Vec2 centre, float diameter, std::function<void()> onClick)
{
    return ui::AddRoundButton(scene, parent, std::move(name), art::kRoundButton, std::move(icon), centre,
                              diameter, std::move(onClick), Clip(scene, art::kClickSound));
}

SceneObject& AddPillButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite,
                           std::string caption, Vec2 centre, Vec2 size, std::function<void()> onClick)
{
    return ui::AddPillButton(scene, parent, std::move(name), std::move(sprite), std::move(caption), centre,
                             size, std::move(onClick), Clip(scene, art::kClickSound));
}

SceneObject& AddToggle(Scene& scene, SceneObject& parent, std::string name, Vec2 centre,
                       std::function<void(bool)> onChange)
{
    return ui::AddToggle(scene, parent, std::move(name), centre, {166.0f, 88.0f}, "toggle_on", "toggle_off",
                         std::move(onChange), Clip(scene, art::kClickSound));
}

void AddOpenAnimation(SceneObject& panel)
{
    ui::AddOpenAnimation(panel);
}

void AddAttentionPulse(SceneObject& object)
{
    ui::AddAttentionPulse(object);
}

SceneObject& AddMusic(Scene& scene, std::string name, const std::string& clip)
{
    return ui::AddLoopingSound(scene, nullptr, std::move(name), Clip(scene, clip), kMusicVolume);
}

bool MusicAllowed(Scene& scene)
{
    return MusicMayPlay(scene.Platform().prefs);
}

} // namespace moonbrew::kit
