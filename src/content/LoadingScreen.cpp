#include "content/LoadingScreen.h"

#include "content/Kit.h"
#include "shell/TipsScript.h"

namespace moonbrew
{

namespace
{

// What a player should know about playing Moonbrew; one shows on each
// loading screen.
// Each is laid out by hand as two lines of about the same length, so that no
// word is left alone on a line and both lines keep clear of the panel's edges.
const std::vector<std::string> kTips = {
    "Tap in short bursts: every tap gives the witch\none lift. Holding your finger down does nothing.",
    "Golden and silver-blue berries are rare:\none of them fills the energy bar completely.",
    "Spiky green-purple berries are poison.\nThey drain energy and flash the screen red.",
    "The forest speeds up the longer you fly,\nand at top speed your energy drains faster.",
    "Brushing the misty ceiling pushes the\nwitch back down. Stay below the clouds.",
    "Drink a potion during a run by tapping\nits holder on the left edge of the screen.",
    "Only one potion works at a time: the other\nholders unlock when its glow has drained.",
    "Blue potions refill energy, red ones slow the\nforest, green ones make the trees harmless.",
    "A yellow potion doubles the energy of common\nberries; a violet one brings only rare berries.",
    "In the lab, order matters: the same berries\nin another order brew something else.",
    "Watch a short video after a run\nto earn a rare berry for your lab.",
    "Each tree you pass adds 10 metres, and your\nbest distance waits on the game-over panel.",
};

void AddBubble(Scene& scene, SceneObject& parent, int index)
{
    SceneObject& bubble = kit::AddImage(scene, parent, "Bubble", "loading_bubble",
                                        {560.0f + index * 40.0f, 470.0f}, {34.0f, 34.0f});
    Animator& animator = bubble.Add<Animator>();
    AnimationState rise;
    rise.name = "rise";
    const float delay = index * 0.15f;
    rise.keys = {{0.0f, {0, 0}, 0.8f, 0.4f},
                 {delay, {0, 0}, 0.8f, 0.4f},
                 {delay + 0.35f, {0, -18}, 1.1f, 1.0f},
                 {delay + 0.7f, {0, 0}, 0.8f, 0.4f},
                 {1.6f, {0, 0}, 0.8f, 0.4f}};
    animator.states.push_back(rise);
}

} // namespace

SceneObject& AddLoadingScreen(Scene& scene)
{
    SceneObject& screen = kit::AddCanvas(scene, "LoadingScreen", 100);
    SceneObject& backdrop = kit::AddImage(scene, screen, "Backdrop", "loading_bg", {640, 360}, {1280, 720});
    backdrop.Get<Image>()->raycastTarget = true; // nothing beneath reacts while a scene loads
    kit::AddLabel(scene, screen, "LoadingLabel", "Loading", {640, 400}, {500, 70}, 48, kit::kGold);
    for (int i = 0; i < 5; ++i)
        AddBubble(scene, screen, i);

    SceneObject& tip = scene.Create("TipDisplay", &screen);
    tip.localPosition = {640, 600, 0};
    tip.Add<TipsScript>().tips = kTips;
    kit::AddImage(scene, tip, "TipPanel", "tip_panel", {0, 0}, {900, 150});
    // The text keeps the same margin from the divider after the icon as from
    // the panel's right edge.
    kit::AddLabel(scene, tip, "TipHeading", "Did you know?", {52, -40}, {660, 34}, 24, kit::kGold);
    kit::AddLabel(scene, tip, "TipText", "", {52, 16}, {660, 84}, 28, kit::kMoonlight);
    screen.SetActive(false);
    return screen;
}

} // namespace moonbrew
