#include "content/Kit.h"

#include "platform/AudioLibrary.h"
#include "platform/AudioSource.h"
#include "platform/Camera.h"
#include "platform/Services.h"
#include "shell/GameMusic.h"

namespace moonbrew::kit
{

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
    SceneObject& canvas = scene.Create(std::move(name));
    canvas.Add<Canvas>().sortOrder = sortOrder;
    return canvas;
}

SceneObject& AddImage(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre, Vec2 size)
{
    SceneObject& o = scene.Create(std::move(name), &parent);
    o.localPosition = {centre.x, centre.y, 0.0f};
    Image& image = o.Add<Image>(Sprite{std::move(sprite)}, size);
    image.raycastTarget = false;
    return o;
}

SceneObject& AddShade(Scene& scene, SceneObject& parent, std::string name, Color color)
{
    SceneObject& o = scene.Create(std::move(name), &parent);
    o.localPosition = {640.0f, 360.0f, 0.0f};
    Image& image = o.Add<Image>(Sprite{}, Vec2{1280.0f, 720.0f});
    image.color = color;
    return o;
}

SceneObject& AddLabel(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 centre, Vec2 box,
                      float fontSize, Color color, TextAlign align)
{
    SceneObject& o = scene.Create(std::move(name), &parent);
    o.localPosition = {centre.x, centre.y, 0.0f};
    Label& label = o.Add<Label>(std::move(text), fontSize, box);
    label.color = color;
    label.alignment = align;
    return o;
}

SceneObject& AddButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre, Vec2 size,
                       std::function<void()> onClick)
{
    SceneObject& o = scene.Create(std::move(name), &parent);
    o.localPosition = {centre.x, centre.y, 0.0f};
    o.Add<Image>(Sprite{std::move(sprite)}, size);
    Button& button = o.Add<Button>();
    button.clickSound = Clip(scene, "click");
    if (onClick)
        button.AddClick(std::move(onClick));
    return o;
}

SceneObject& AddRoundButton(Scene& scene, SceneObject& parent, std::string name, std::string icon, Vec2 centre,
                            float diameter, std::function<void()> onClick)
{
    SceneObject& o = AddButton(scene, parent, std::move(name), "button_round", centre, {diameter, diameter},
                               std::move(onClick));
    AddImage(scene, o, "Icon", std::move(icon), {0.0f, 0.0f}, {diameter * 0.78f, diameter * 0.78f});
    return o;
}

SceneObject& AddPillButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite, std::string caption,
                           Vec2 centre, Vec2 size, std::function<void()> onClick)
{
    SceneObject& o = AddButton(scene, parent, std::move(name), std::move(sprite), centre, size, std::move(onClick));
    AddLabel(scene, o, "Caption", std::move(caption), {0.0f, -3.0f}, {size.x * 0.85f, size.y * 0.8f}, size.y * 0.42f,
             kWhite);
    return o;
}

SceneObject& AddToggle(Scene& scene, SceneObject& parent, std::string name, Vec2 centre, std::function<void(bool)> onChange)
{
    SceneObject& o = scene.Create(std::move(name), &parent);
    o.localPosition = {centre.x, centre.y, 0.0f};
    o.Add<Image>(Sprite{"toggle_on"}, Vec2{166.0f, 88.0f});
    Toggle& toggle = o.Add<Toggle>();
    toggle.onSprite = Sprite{"toggle_on"};
    toggle.offSprite = Sprite{"toggle_off"};
    toggle.clickSound = Clip(scene, "click");
    if (onChange)
        toggle.AddValueChanged(std::move(onChange));
    return o;
}

void AddOpenAnimation(SceneObject& panel)
{
    Animator& animator = panel.Add<Animator>();
    AnimationState open;
    open.name = "open";
    open.loop = false;
    open.keys = {{0.0f, {}, 0.86f, 0.0f}, {0.16f, {}, 1.03f, 1.0f}, {0.22f, {}, 1.0f, 1.0f}};
    animator.states.push_back(open);
}

void AddAttentionPulse(SceneObject& object)
{
    Animator& animator = object.Add<Animator>();
    AnimationState pulse;
    pulse.name = "attention";
    pulse.loop = true;
    pulse.keys = {{0.0f, {}, 1.0f, 1.0f}, {0.35f, {}, 1.16f, 1.0f}, {0.7f, {}, 1.0f, 1.0f}, {1.6f, {}, 1.0f, 1.0f}};
    animator.states.push_back(pulse);
}

SceneObject& AddMusic(Scene& scene, std::string name, const std::string& clip)
{
    SceneObject& o = scene.Create(std::move(name));
    AudioSource& source = o.Add<AudioSource>();
    source.clip = Clip(scene, clip);
    source.loop = true;
    source.playOnActivate = true;
    source.SetVolume(0.7f);
    return o;
}

bool MusicAllowed(Scene& scene)
{
    return MusicMayPlay(scene.Platform().prefs);
}

} // namespace moonbrew::kit
