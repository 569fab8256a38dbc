#pragma once

#include <functional>
#include <string>

#include "platform/Animator.h"
#include "platform/Math.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew::kit
{

// Small builders the scene files share, so that a scene reads as a list of
// objects with their places and parts. Screen positions are canvas pixels of
// an element's centre (1280 x 720, y down).

inline constexpr Color kGold{1.0f, 0.839f, 0.42f, 1.0f};     // #ffd66b
inline constexpr Color kAmber{1.0f, 0.624f, 0.263f, 1.0f};   // #ff9f43
inline constexpr Color kNight{0.106f, 0.09f, 0.251f, 1.0f};  // #1b1740
inline constexpr Color kMoonlight{0.93f, 0.92f, 1.0f, 1.0f}; // pale text on night panels
inline constexpr Color kDim{0.02f, 0.01f, 0.08f, 0.62f};     // behind an open panel
inline constexpr float kMusicVolume = 0.7f;

SceneObject& AddCamera(Scene& scene);
SceneObject& AddCanvas(Scene& scene, std::string name, int sortOrder = 0);

SceneObject& AddImage(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                      Vec2 size);
// A plain rectangle of one colour that also catches presses (a panel's dim backdrop).
SceneObject& AddShade(Scene& scene, SceneObject& parent, std::string name, Color color);
SceneObject& AddLabel(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 centre,
                      Vec2 box, float fontSize, Color color = kMoonlight,
                      TextAlign align = TextAlign::Center);

// A button drawn with `sprite`; `onClick` runs on a click.
SceneObject& AddButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                       Vec2 size, std::function<void()> onClick);
// A round button with an icon on it.
SceneObject& AddRoundButton(Scene& scene, SceneObject& parent, std::string name, std::string icon,
                            Vec2 centre, float diameter, std::function<void()> onClick);
// A pill button with a caption.
SceneObject& AddPillButton(Scene& scene, SceneObject& parent, std::string name, std::string sprite,
                           std::string caption, Vec2 centre, Vec2 size, std::function<void()> onClick);
SceneObject& AddToggle(Scene& scene, SceneObject& parent, std::string name, Vec2 centre,
                       std::function<void(bool)> onChange);

// A panel that opens with a short scale-and-fade.
void AddOpenAnimation(SceneObject& panel);
// A gentle looping pulse that draws the eye.
void AddAttentionPulse(SceneObject& object);

// An object that plays a looping clip while it is active.
SceneObject& AddMusic(Scene& scene, std::string name, const std::string& clip);
// Whether the menu's music setting lets a scene's music play: it does unless
// the player switched it off (a setting not made yet counts as on).
bool MusicAllowed(Scene& scene);

AudioClip Clip(Scene& scene, const std::string& name);

} // namespace moonbrew::kit
