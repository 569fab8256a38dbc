#include "content/Kit.h"
#include "content/LoadingScreen.h"
#include "content/SceneBuilders.h"
#include "shell/videoScript.h"

namespace moonbrew
{

namespace
{

// A tween that holds `from` until `start`, eases to `to` by `end`, then holds.
void AddReveal(SceneObject& object, float start, float end, AnimationKey from, AnimationKey to, float length)
{
    Animator& animator = object.Add<Animator>();
    AnimationState reveal;
    reveal.name = "reveal";
    reveal.loop = false;
    from.time = 0.0f;
    AnimationKey hold = from;
    hold.time = start;
    to.time = end;
    AnimationKey last = to;
    last.time = length;
    reveal.keys = {from, hold, to, last};
    animator.states.push_back(reveal);
}

constexpr float kIntroLength = 3.0f;

} // namespace

// Scene 0: a three-second title sequence over the moonlit sky. Its end, or a
// tap anywhere, goes on to the menu.
void BuildIntroScene(Scene& scene)
{
    kit::AddCamera(scene);
    SceneObject& controller = scene.Create("IntroController");
    videoScript& intro = controller.Add<videoScript>();

    SceneObject& canvas = kit::AddCanvas(scene, "Canvas");
    kit::AddImage(scene, canvas, "Sky", "menu_sky", {640, 360}, {1280, 720});
    SceneObject& stars = kit::AddImage(scene, canvas, "Stars", "stars_layer", {640, 360}, {1280, 720});
    AddReveal(stars, 0.0f, 1.2f, {0, {}, 1.0f, 0.0f}, {0, {}, 1.0f, 1.0f}, kIntroLength);

    SceneObject& emblem = kit::AddImage(scene, canvas, "Emblem", "title_emblem", {640, 290}, {520, 360});
    AddReveal(emblem, 0.2f, 1.4f, {0, {0, 60}, 0.55f, 0.0f}, {0, {0, 0}, 1.0f, 1.0f}, kIntroLength);

    SceneObject& title =
        kit::AddLabel(scene, canvas, "Title", "Moonbrew", {640, 520}, {900, 140}, 112, kit::kGold);
    AddReveal(title, 1.1f, 1.9f, {0, {0, 20}, 0.9f, 0.0f}, {0, {0, 0}, 1.0f, 1.0f}, kIntroLength);

    SceneObject& subtitle = kit::AddLabel(scene, canvas, "Subtitle", "a witch's night flight", {640, 610},
                                          {900, 60}, 36, kit::kMoonlight);
    AddReveal(subtitle, 1.8f, 2.4f, {0, {}, 1.0f, 0.0f}, {0, {}, 1.0f, 1.0f}, kIntroLength);

    // The whole sequence is one timeline: its end hands over to the menu.
    SceneObject& sequence = scene.Create("IntroSequence", &canvas);
    Animator& timeline = sequence.Add<Animator>();
    AnimationState play;
    play.name = "intro";
    play.loop = false;
    play.keys = {{0.0f, {}, 1.0f, 1.0f}, {kIntroLength, {}, 1.0f, 1.0f}};
    timeline.states.push_back(play);
    timeline.OnStateEnd("intro", [&intro](SceneObject&) { intro.NextScene(); });

    // A tap anywhere skips the rest, and so does the back key.
    SceneObject& skip = kit::AddButton(scene, canvas, "SkipIntro", "", {640, 360}, {1280, 720},
                                       [&intro] { intro.NextScene(); });
    skip.Get<Image>()->color = {0, 0, 0, 0};
    scene.backControl = &skip;

    intro.loadingScreen = &AddLoadingScreen(scene);
}

} // namespace moonbrew
