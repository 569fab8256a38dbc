#include <array>
#include <string>

#include "content/JourneyParts.h"
#include "content/Kit.h"
#include "journey/ButtonFill.h"
#include "journey/GameController.h"
#include "journey/Hide2X.h"
#include "journey/PlayerScript.h"
#include "journey/TapAgainHint.h"
#include "platform/Physics.h"
#include "platform/Animator.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

constexpr Color kWarningRed{1.0f, 0.38f, 0.3f, 1.0f};
constexpr Color kInvisible{0.0f, 0.0f, 0.0f, 0.0f};

// The energy bar's frame sits at the top, clear of the witch's column on the
// left (she flies up to the misty ceiling there); the fill goes into the
// frame's channel at (34, 10) of its 420 x 56 picture.
constexpr Vec2 kBarFrameCentre{640.0f, 46.0f};
constexpr Vec2 kBarFrameSize{420.0f, 56.0f};
constexpr Vec2 kBarFillSize{380.0f, 36.0f};
// The round control in the top-left corner: home before the run, pause in it.
constexpr Vec2 kCornerControlCentre{64.0f, 64.0f};
constexpr float kCornerControlSize = 96.0f;

void AddBlink(SceneObject& o)
{
    Animator& animator = o.Add<Animator>();
    AnimationState blink;
    blink.name = "blink";
    blink.keys = {
        {0.0f, {}, 1.0f, 1.0f}, {0.3f, {}, 1.12f, 1.0f}, {0.45f, {}, 1.0f, 0.35f}, {0.8f, {}, 1.0f, 1.0f}};
    animator.states.push_back(blink);
}

void AddEnergyBar(Scene& scene, SceneObject& hud, GameController& gc)
{
    SceneObject& frame =
        kit::AddImage(scene, hud, "EnergyFrame", "hud_bar_frame", kBarFrameCentre, kBarFrameSize);
    const Vec2 fillCentre{34.0f + kBarFillSize.x / 2 - kBarFrameSize.x / 2,
                          10.0f + kBarFillSize.y / 2 - kBarFrameSize.y / 2};
    SceneObject& fill = kit::AddImage(scene, frame, "EnergyBar", "hud_bar_fill", fillCentre, kBarFillSize);
    Image& bar = *fill.Get<Image>();
    bar.fillMethod = FillMethod::Horizontal;
    gc.energyBar = &bar;

    // Under the bar: the low-energy warning on the left, the x2 badge of the
    // yellow potion on the right.
    SceneObject& warning = kit::AddLabel(scene, hud, "LowEnergyWarning", "Low energy!",
                                         {kBarFrameCentre.x - 40.0f, kBarFrameCentre.y + 60.0f},
                                         {260.0f, 48.0f}, 34.0f, kWarningRed, TextAlign::Left);
    SceneObject& icon =
        kit::AddImage(scene, warning, "WarningIcon", "warning_icon", {-165.0f, 0.0f}, {54.0f, 54.0f});
    AddBlink(icon);
    warning.SetActive(false);
    gc.lowEnergyWarning = warning.Get<Label>();

    SceneObject& badge =
        kit::AddImage(scene, hud, "DoubleEnergyImage", "x2_badge",
                      {kBarFrameCentre.x + 150.0f, kBarFrameCentre.y + 66.0f}, {104.0f, 78.0f});
    badge.Add<Hide2X>();
    kit::AddAttentionPulse(badge);
    badge.SetActive(false);
    gc.doubleEnergyImage = &badge;
}

void AddDistance(Scene& scene, SceneObject& hud, GameController& gc)
{
    SceneObject& plate =
        kit::AddImage(scene, hud, "DistancePlate", "hud_distance_plate", {1080.0f, 48.0f}, {360.0f, 77.0f});
    SceneObject& label = kit::AddLabel(scene, plate, "DistanceLabel", "Distance : 0 m", {0.0f, -1.0f},
                                       {270.0f, 56.0f}, 30.0f, kWhite);
    gc.distanceTravelled = label.Get<Label>();
}

// The potion holders up the left edge, under the left thumb. Everything left
// of the witch has already passed her, so nothing she must see or dodge ever
// slides beneath a ring.
void AddHolders(Scene& scene, SceneObject& hud, GameController& gc, PlayerScript& player)
{
    const std::array<Button**, 3> fields = {&gc.holder1Button, &gc.holder2Button, &gc.holder3Button};
    for (int n = 0; n < 3; ++n)
    {
        const std::string name = "Holder" + std::to_string(n + 1);
        // Holder 1 on top, as in the lab's holders panel.
        const Vec2 centre{72.0f, 380.0f + n * 125.0f};
        kit::AddImage(scene, hud, name + "Frame", "holder_button", centre, {120.0f, 120.0f});

        SceneObject& holder = scene.Create(name + "Button", &hud);
        holder.localPosition = {centre.x, centre.y, 0.0f};
        Image& picture = holder.Add<Image>(Sprite{"null_berry"}, Vec2{70.0f, 91.0f});
        picture.fillMethod = FillMethod::Radial;
        Button& button = holder.Add<Button>();
        button.clickSound = kit::Clip(scene, "click");
        button.AddClick([&player, &button] { player.UsePotion(&button); });
        holder.Add<ButtonFill>().gc = &gc;
        // The whole ring takes the press, not just the bottle.
        SceneObject& hit = kit::AddShade(scene, holder, "HitArea", kInvisible);
        hit.localPosition = {};
        hit.Get<Image>()->size = {120.0f, 120.0f};
        *fields[static_cast<size_t>(n)] = &button;
    }
}

// The waiting picture; the full-screen control under it starts the run and
// goes away with it. The tap that starts a run gives no lift, so a first-time
// player is met halfway: the witch glides down slowly until her first real
// tap (which ends the glide), and "Tap again!" says what to do.
void AddTapToStart(Scene& scene, SceneObject& hud, GameController& gc)
{
    constexpr float kStartGlideDrag = 3.0f;
    SceneObject& again = kit::AddLabel(scene, hud, "TapAgainHint", "Tap again!", {660.0f, 230.0f},
                                       {700.0f, 100.0f}, 80.0f, kit::kGold);
    again.Add<TapAgainHint>().gc = &gc;
    kit::AddAttentionPulse(again);
    again.SetActive(false);

    constexpr Vec2 kHandCentre{440.0f, 440.0f};
    SceneObject& picture =
        kit::AddImage(scene, hud, "TapToStartPicture", "tap_hand", kHandCentre, {160.0f, 160.0f});
    Animator& bob = picture.Add<Animator>();
    AnimationState state;
    state.name = "bob";
    state.keys = {{0.0f, {0, 0}, 1.0f, 1.0f}, {0.45f, {-6, -8}, 0.96f, 1.0f}, {0.9f, {0, 0}, 1.0f, 1.0f}};
    bob.states.push_back(state);
    gc.tapToStart = picture.Get<Image>();

    kit::AddLabel(scene, picture, "TapToFlyLabel", "Tap to fly!", Vec2{660.0f, 230.0f} - kHandCentre,
                  {700.0f, 100.0f}, 80.0f, kit::kGold);
    kit::AddLabel(scene, picture, "TapToFlyHint", "Tap again and again to stay in the air",
                  Vec2{660.0f, 302.0f} - kHandCentre, {800.0f, 50.0f}, 32.0f, kit::kMoonlight);

    // The way back to the menu before the run starts, in the corner where
    // the pause control comes once it has; over the waiting picture and its
    // control, so that its press is its own. It goes away with the picture.
    SceneObject& home = kit::AddRoundButton(scene, hud, "WaitingHomeButton", "icon_home",
                                            kCornerControlCentre, kCornerControlSize, [&gc] { gc.GoHome(); });
    SceneObject& control = kit::AddButton(scene, picture, "TapToStart", "",
                                          Vec2{640.0f, 360.0f} - kHandCentre, {1280.0f, 720.0f},
                                          [&gc, &again, &home]
                                          {
                                              gc.StartTheGame();
                                              gc.playerTransform->Get<Body>()->SetLinearDrag(kStartGlideDrag);
                                              again.SetActive(true);
                                              home.SetActive(false);
                                          });
    control.Get<Image>()->color = kInvisible;
}

// The pause control in the top-left corner, shown while a run is under way.
void AddPauseButton(Scene& scene, SceneObject& hud, GameController& gc)
{
    SceneObject& pause = kit::AddRoundButton(scene, hud, "PauseButton", "icon_pause", kCornerControlCentre,
                                             kCornerControlSize, [&gc] { gc.PauseGame(); });
    pause.SetActive(false);
    gc.pauseButton = &pause;
}

} // namespace

void AddJourneyHud(Scene& scene, GameController& gc, PlayerScript& player)
{
    SceneObject& hud = kit::AddCanvas(scene, "Hud", 0);
    // The red flash of a harmful berry: over the world, under the HUD.
    SceneObject& flash = kit::AddShade(scene, hud, "RedAlert", gc.redTrans);
    flash.Get<Image>()->raycastTarget = false;
    gc.redAlertBG = flash.Get<Image>();

    AddEnergyBar(scene, hud, gc);
    AddDistance(scene, hud, gc);
    AddHolders(scene, hud, gc, player);
    AddTapToStart(scene, hud, gc);
    AddPauseButton(scene, hud, gc);
}

} // namespace moonbrew
