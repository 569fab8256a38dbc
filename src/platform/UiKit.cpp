/*
 * Builds screen elements by creating scene objects and attaching the components that draw them,
 * take presses, animate or play sound. Elements with a place go through AddElement, and the richer
 * builders stack on the simpler ones: a round or pill button is an AddButton result with a picture
 * or label as its child. The object builders return a reference to the new object, so a caller can
 * add to it or use it as the parent of further elements. The two animation helpers instead attach
 * an Animator to an object that already exists.
 */
#include "platform/UiKit.h"

#include "platform/AudioSource.h"

namespace moonbrew::ui
{

SceneObject& AddCanvas(Scene& scene, std::string name, int sortOrder)
{
    SceneObject& canvas = scene.Create(std::move(name));
    canvas.Add<Canvas>().sortOrder = sortOrder;
    return canvas;
}

SceneObject& AddElement(Scene& scene, SceneObject& parent, std::string name, Vec2 centre)
{
    SceneObject& o = scene.Create(std::move(name), &parent);
    // The place is relative to the parent, which is why an icon at {0, 0} lands on the middle of
    // its button.
    o.localPosition = {centre.x, centre.y, 0.0f};
    return o;
}

SceneObject& AddImage(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                      Vec2 size)
{
    SceneObject& o = AddElement(scene, parent, std::move(name), centre);
    // Keeps a picture laid over a button, such as a round button's icon, from taking the press
    // meant for the button.
    o.Add<Image>(Sprite{std::move(sprite)}, size).raycastTarget = false;
    return o;
}

SceneObject& AddShade(Scene& scene, SceneObject& parent, std::string name, Color color)
{
    // The screen's centre is used as a local position, so the shade covers the screen only under a
    // parent whose origin is the canvas's own.
    SceneObject& o = AddElement(scene, parent, std::move(name), kScreenCentre);
    o.Add<Image>(Sprite{}, kScreenSize).color = color;
    return o;
}

SceneObject& AddLabel(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 centre,
                      Vec2 box, float fontSize, Color color, TextAlign align)
{
    SceneObject& o = AddElement(scene, parent, std::move(name), centre);
    Label& label = o.Add<Label>(std::move(text), fontSize, box);
    label.color = color;
    label.alignment = align;
    return o;
}

SceneObject& AddButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                       Vec2 size, std::function<void()> onClick, AudioClip clickSound)
{
    SceneObject& o = AddElement(scene, parent, std::move(name), centre);
    o.Add<Image>(Sprite{std::move(sprite)}, size);
    Button& button = o.Add<Button>();
    button.clickSound = std::move(clickSound);
    // An empty function is never registered, since calling one would throw.
    if (onClick)
        button.AddClick(std::move(onClick));
    return o;
}

SceneObject& AddRoundButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite,
                            std::string icon, Vec2 centre, float diameter, std::function<void()> onClick,
                            AudioClip clickSound)
{
    SceneObject& o = AddButton(scene, parent, std::move(name), std::move(sprite), centre,
                               {diameter, diameter}, std::move(onClick), std::move(clickSound));
    // A diameter of 100 gives an icon 78 wide and high.
    const float iconSize = diameter * kIconShare;
    AddImage(scene, o, "Icon", std::move(icon), {0.0f, 0.0f}, {iconSize, iconSize});
    return o;
}

SceneObject& AddPillButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite,
                           std::string caption, Vec2 centre, Vec2 size, std::function<void()> onClick,
                           AudioClip clickSound, Color captionColor)
{
    SceneObject& o = AddButton(scene, parent, std::move(name), std::move(sprite), centre, size,
                               std::move(onClick), std::move(clickSound));
    // Everything scales with the pill except the fixed lift of 3 pixels above its centre: a 200 x
    // 100 pill gets a 170 x 80 text box and a font size of 42.
    AddLabel(scene, o, "Caption", std::move(caption), {0.0f, -3.0f}, {size.x * 0.85f, size.y * 0.8f},
             size.y * 0.42f, captionColor);
    return o;
}

SceneObject& AddToggle(Scene& scene, SceneObject& parent, std::string name, Vec2 centre, Vec2 size,
                       std::string onSprite, std::string offSprite, std::function<void(bool)> onChange,
                       AudioClip clickSound)
{
    SceneObject& o = AddElement(scene, parent, std::move(name), centre);
    // Copied, not moved, because the toggle below still needs the name; the picture starts out as
    // the "on" one.
    o.Add<Image>(Sprite{onSprite}, size);
    Toggle& toggle = o.Add<Toggle>();
    toggle.onSprite = Sprite{std::move(onSprite)};
    toggle.offSprite = Sprite{std::move(offSprite)};
    toggle.clickSound = std::move(clickSound);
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
    // Grows from 86% and transparent to 103% and opaque at 0.16, then settles at full size by
    // 0.22.
    open.keys = {{0.0f, {}, 0.86f, 0.0f}, {0.16f, {}, 1.03f, 1.0f}, {0.22f, {}, 1.0f, 1.0f}};
    animator.states.push_back(open);
}

void AddAttentionPulse(SceneObject& object)
{
    Animator& animator = object.Add<Animator>();
    AnimationState pulse;
    pulse.name = "attention";
    pulse.loop = true;
    // Swells to 116% at 0.35 and is back by 0.7; the last key holds it still until 1.6, a rest
    // between beats. The first and last keys match, so the loop restarts without a jump.
    pulse.keys = {
        {0.0f, {}, 1.0f, 1.0f}, {0.35f, {}, 1.16f, 1.0f}, {0.7f, {}, 1.0f, 1.0f}, {1.6f, {}, 1.0f, 1.0f}};
    animator.states.push_back(pulse);
}

SceneObject& AddLoopingSound(Scene& scene, SceneObject* parent, std::string name, AudioClip clip,
                             float volume)
{
    SceneObject& o = scene.Create(std::move(name), parent);
    AudioSource& source = o.Add<AudioSource>();
    source.clip = std::move(clip);
    source.loop = true;
    source.playOnActivate = true;
    source.SetVolume(volume);
    return o;
}

} // namespace moonbrew::ui
