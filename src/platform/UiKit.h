#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/Animator.h"
#include "platform/AudioLibrary.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew::ui
{

// Small builders for screen elements, shared by the scenes and by the
// platform's own overlays (the advert, the store's dialogue), so that a
// screen reads as a list of elements with their places and parts. Positions
// are canvas pixels of an element's centre (1280 x 720, y down). The art is
// always the caller's: every sprite and clip comes in as a parameter.

inline constexpr Vec2 kScreenCentre{640.0f, 360.0f};
inline constexpr Vec2 kScreenSize{1280.0f, 720.0f};
// An icon on a round button takes this share of the button's diameter.
inline constexpr float kIconShare = 0.78f;

// Sits on the root of an overlay the platform puts into a scene (the advert,
// the store's dialogue) and turns `alive` false when that root is destroyed,
// by its owner or with its scene, so the owner never touches it afterwards.
class OverlayWatch : public Component
{
public:
    explicit OverlayWatch(std::shared_ptr<bool> alive) : alive(std::move(alive)) {}

    const char* TypeName() const override { return "OverlayWatch"; }
    // A copy of the overlay is not the overlay: it watches nothing.
    std::unique_ptr<Component> Clone() const override { return std::make_unique<OverlayWatch>(nullptr); }

private:
    void Detaching() override
    {
        if (alive)
            *alive = false;
    }

    std::shared_ptr<bool> alive;
};

// A root object with a canvas drawn at `sortOrder` among the scene's canvases.
SceneObject& AddCanvas(Scene& scene, std::string name, int sortOrder = 0);
// An empty element at a place.
SceneObject& AddElement(Scene& scene, SceneObject& parent, std::string name, Vec2 centre);
// A picture that lets presses through to what lies beneath.
SceneObject& AddImage(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                      Vec2 size);
// A full-screen rectangle of one colour that catches every press (a dim backdrop).
SceneObject& AddShade(Scene& scene, SceneObject& parent, std::string name, Color color);
SceneObject& AddLabel(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 centre,
                      Vec2 box, float fontSize, Color color = kWhite, TextAlign align = TextAlign::Center);

// A button drawn with `sprite`; `onClick`, when given, runs on a click.
SceneObject& AddButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                       Vec2 size, std::function<void()> onClick, AudioClip clickSound = {});
// A round button with an icon on it.
SceneObject& AddRoundButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite,
                            std::string icon, Vec2 centre, float diameter, std::function<void()> onClick,
                            AudioClip clickSound = {});
// A pill button with a caption.
SceneObject& AddPillButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite,
                           std::string caption, Vec2 centre, Vec2 size, std::function<void()> onClick,
                           AudioClip clickSound = {}, Color captionColor = kWhite);
// A switch showing `onSprite` or `offSprite`.
SceneObject& AddToggle(Scene& scene, SceneObject& parent, std::string name, Vec2 centre, Vec2 size,
                       std::string onSprite, std::string offSprite, std::function<void(bool)> onChange,
                       AudioClip clickSound = {});

// A panel that opens with a short scale-and-fade.
void AddOpenAnimation(SceneObject& panel);
// A gentle looping pulse that draws the eye.
void AddAttentionPulse(SceneObject& object);

// An object that plays a looping clip while it is active.
SceneObject& AddLoopingSound(Scene& scene, SceneObject* parent, std::string name, AudioClip clip,
                             float volume);

} // namespace moonbrew::ui
