#include <array>
#include <string>

#include "content/JourneyLayout.h"
#include "content/JourneyParts.h"
#include "content/Kit.h"
#include "journey/AdCallingSupport.h"
#include "journey/GameController.h"
#include "journey/PlayerScript.h"
#include "journey/effect1.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{

using namespace layout;

namespace
{

// The potion kinds in their fixed order: blue, red, green, yellow, violet.
constexpr std::array<const char*, 5> kPotionColours = {"blue", "red", "green", "yellow", "violet"};

std::vector<Sprite> Frames(const std::string& stem, int count)
{
    std::vector<Sprite> frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(Sprite{stem + std::to_string(i)});
    return frames;
}

Image& AddPicture(SceneObject& o, const std::string& sprite, Vec2 size, int order)
{
    Image& image = o.Add<Image>(Sprite{sprite}, size);
    image.raycastTarget = false;
    image.order = order;
    return image;
}

void AddFlightAnimation(SceneObject& witch)
{
    Animator& animator = witch.Add<Animator>();
    AnimationState fly;
    fly.name = "witchFly";
    fly.frames = Frames("witch_fly_", 4);
    fly.frameDuration = 0.11f;
    animator.states.push_back(fly);
    AnimationState die;
    die.name = "witchDie";
    die.frames = Frames("witch_die_", 3);
    die.frameDuration = 0.16f;
    die.loop = false;
    animator.states.push_back(die);
}

// What each potion does, told above the witch as it starts, in its colour.
struct EffectCaption
{
    const char* text;
    Color color;
};
constexpr std::array<EffectCaption, 5> kEffectCaptions = {{
    {"Energy flows back!", {0.55f, 0.8f, 1.0f, 1.0f}},
    {"The forest slows down!", {1.0f, 0.55f, 0.5f, 1.0f}},
    {"Trees can't hurt you!", {0.55f, 1.0f, 0.6f, 1.0f}},
    {"Common berries count double!", {1.0f, 0.88f, 0.4f, 1.0f}},
    {"Rare berries ahead!", {0.85f, 0.65f, 1.0f, 1.0f}},
}};

// The caption drops into place, stays a moment and fades, every time the
// potion starts.
void AddCaption(Scene& scene, SceneObject& effect, int kind)
{
    const EffectCaption& caption = kEffectCaptions[static_cast<size_t>(kind)];
    SceneObject& label = scene.Create("EffectCaption", &effect);
    // Below her (she often flies close to the mist), and a little ahead of
    // her, so that the longest caption clears the holders at the left edge.
    label.localPosition = {1.2f, -1.3f, -2.0f};
    Label& text = label.Add<Label>(caption.text, 34.0f, Vec2{560.0f, 48.0f});
    text.color = caption.color;
    Animator& animator = label.Add<Animator>();
    AnimationState show;
    show.name = "show";
    show.loop = false;
    show.keys = {{0.0f, {0.0f, 0.3f}, 0.8f, 0.0f},
                 {0.3f, {0.0f, 0.0f}, 1.0f, 1.0f},
                 {2.6f, {0.0f, 0.0f}, 1.0f, 1.0f},
                 {3.2f, {0.0f, -0.2f}, 1.0f, 0.0f}};
    animator.states.push_back(show);
}

// A potion's glowing ring round the witch, breathing while the potion works.
SceneObject& AddEffect(Scene& scene, SceneObject& witch, int kind, GameController& gc, SceneObject& music)
{
    const std::string colour = kPotionColours[static_cast<size_t>(kind)];
    SceneObject& effect = scene.Create("effect" + std::to_string(kind + 1), &witch);
    AddPicture(effect, "aura_" + colour, {3.0f, 3.0f}, kAuraOrder);
    Animator& pulse = effect.Add<Animator>();
    AnimationState breathe;
    breathe.name = "aura";
    breathe.keys = {{0.0f, {}, 0.94f, 0.8f}, {0.6f, {}, 1.04f, 1.0f}, {1.2f, {}, 0.94f, 0.8f}};
    pulse.states.push_back(breathe);
    effect1& behaviour = effect.Add<effect1>();
    behaviour.gc = &gc;
    behaviour.bgMusic = &music;
    AudioSource& sound = effect.Add<AudioSource>();
    sound.clip = kit::Clip(scene, "potion_" + colour);
    sound.playOnActivate = true;
    AddCaption(scene, effect, kind);
    effect.SetActive(false);
    return effect;
}

} // namespace

PlayerScript& AddWitch(Scene& scene, GameController& gc, SceneObject& music)
{
    SceneObject& witch = scene.Create("Witch");
    witch.localPosition = {kWitchStart.x, kWitchStart.y, 0.0f};
    // Her mass makes one tap (an impulse of 12 from rest) lift her two units.
    witch.Add<Body>().SetMass(WitchMass());
    // Not a trigger: everything she meets is one, so nothing blocks her.
    for (const std::vector<Vec2>& part : WitchParts())
    {
        Collider& c = witch.Add<Collider>(Collider::Polygon(part));
        c.category = kWitchBit;
        c.mask = kHazardBit | kBerryBit | kSkyBit;
    }
    AddPicture(witch, "witch_fly_1", kWitchSize, kWitchOrder);
    AddFlightAnimation(witch);
    witch.Add<AudioSource>().clip = kit::Clip(scene, "witch_die");

    PlayerScript& player = witch.Add<PlayerScript>();
    player.gc = &gc;
    player.effect1 = &AddEffect(scene, witch, 0, gc, music);
    player.effect2 = &AddEffect(scene, witch, 1, gc, music);
    player.effect3 = &AddEffect(scene, witch, 2, gc, music);
    player.effect4 = &AddEffect(scene, witch, 3, gc, music);
    player.effect5 = &AddEffect(scene, witch, 4, gc, music);
    gc.playerTransform = &witch;
    return player;
}

void AddJourneyTemplates(Scene& scene, GameController& gc)
{
    // The crash: a short burst that fades on its last frame; its end asks for
    // the end-of-run screens.
    SceneObject& explosion = scene.CreateTemplate("Explosion");
    AddPicture(explosion, "explosion_1", {2.4f, 2.4f}, kExplosionOrder);
    Animator& burst = explosion.Add<Animator>();
    AnimationState state;
    state.name = "burst";
    state.frames = Frames("explosion_", 5);
    state.frameDuration = 0.1f;
    state.loop = false;
    state.keys = {
        {0.0f, {}, 0.9f, 1.0f}, {0.2f, {}, 1.05f, 1.0f}, {0.4f, {}, 1.1f, 1.0f}, {0.5f, {}, 1.15f, 0.0f}};
    burst.states.push_back(state);
    burst.OnStateEnd("burst", [](SceneObject& self) { self.Get<AdCallingSupport>()->CallAd(); });
    explosion.Add<AdCallingSupport>();
    AudioSource& bang = explosion.Add<AudioSource>();
    bang.clip = kit::Clip(scene, "explosion");
    bang.playOnActivate = true;
    gc.explosion = &explosion;

    // Twinkles round a rare berry; made as a child of the berry's picture.
    SceneObject& sparkle = scene.CreateTemplate("RareBerryEffect");
    AddPicture(sparkle, "sparkle_1", {1.3f, 1.3f}, kSparkleOrder);
    Animator& twinkle = sparkle.Add<Animator>();
    AnimationState loop;
    loop.name = "twinkle";
    loop.frames = Frames("sparkle_", 3);
    loop.frameDuration = 1.0f / 6.0f;
    twinkle.states.push_back(loop);
    gc.RareBerryEffect = &sparkle;
}

} // namespace moonbrew
