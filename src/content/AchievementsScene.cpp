#include <array>
#include <string>

#include "achievements/CoinDing.h"
#include "achievements/FillGlint.h"
#include "achievements/achievements_Script.h"
#include "content/Kit.h"
#include "content/LoadingScreen.h"
#include "content/SceneBuilders.h"
#include "platform/AudioSource.h"

namespace moonbrew
{

namespace
{

// What each panel is called and says it counts, with its badge.
struct PanelText
{
    const char* name;
    const char* title;
    const char* description;
    const char* badge;
};

constexpr std::array<PanelText, 7> kPanels = {{
    {"BerryCollector", "Berry Collector", "Berries caught in flight or won from videos", "badge_berries"},
    {"Traveller", "Traveller", "Metres flown over the forest, all runs added up", "badge_travel"},
    {"Drunkard", "Potion Guzzler", "Potions drunk during your flights", "badge_drinks"},
    {"RareOPhile", "Rare-o-phile", "Golden and silver-blue berries gathered", "badge_rare"},
    {"AdBum", "Film Buff", "Videos watched to the end for a rare berry", "badge_ads"},
    {"Hodophile", "Hodophile", "Flights started: every run counts", "badge_runs"},
    {"Alchemist", "Alchemist", "Different kinds of potion brewed in the lab", "badge_alchemist"},
}};

// Panel geometry, in the panel's own pixels around its centre.
constexpr Vec2 kPanelSize{600, 140};
constexpr float kCoinSize = 46;
constexpr std::array<float, 3> kCoinX = {154, 204, 254};
constexpr float kCoinY = -30;
constexpr Vec2 kBarCentre{-51, 34};
constexpr Vec2 kBarSize{262, 24};
constexpr Vec2 kFillSize{256.8f, 18.7f};
constexpr Vec2 kRimSize{640, 180};

struct Medal
{
    const char* name;
    const char* sprite;
    const char* sound;
};

constexpr std::array<Medal, 3> kMedals = {{
    {"BronzeCoin", "coin_bronze", "medal_bronze"},
    {"SilverCoin", "coin_silver", "medal_silver"},
    {"GoldCoin", "coin_gold", "medal_gold"},
}};

AnimationState Tween(const char* name, std::vector<AnimationKey> keys, bool loop = false)
{
    AnimationState state;
    state.name = name;
    state.loop = loop;
    state.keys = std::move(keys);
    return state;
}

// The gold coin also marks its panel as complete: a glowing golden rim that
// fades in round the whole panel and then shimmers. It lies under the coins
// and everything after them, and leaves the panel's face clear.
void AddCompleteRim(Scene& scene, SceneObject& goldCoin)
{
    SceneObject& rim = kit::AddImage(scene, goldCoin, "CompleteRim", "panel_achievement_done",
                                     {-kCoinX[2], -kCoinY}, kRimSize);
    Animator& animator = rim.Add<Animator>();
    AnimationState appear = Tween("appear", {{0.0f, {}, 1.03f, 0.0f}, {0.45f, {}, 1.0f, 1.0f}});
    appear.next = "shimmer";
    animator.states.push_back(appear);
    animator.states.push_back(
        Tween("shimmer", {{0.0f, {}, 1.0f, 1.0f}, {1.1f, {}, 1.0f, 0.7f}, {2.2f, {}, 1.0f, 1.0f}}, true));
}

// A lit coin pops in over a quick flash of rays, with its kind's short ding.
void AddCoin(Scene& scene, SceneObject& holder, const Medal& medal, AudioSource& ding, float x,
             bool completesPanel)
{
    SceneObject& coin = scene.Create(medal.name, &holder);
    coin.localPosition = {x, kCoinY, 0};
    coin.Add<CoinDing>().voice = &ding;
    if (completesPanel)
        AddCompleteRim(scene, coin);

    SceneObject& flash =
        kit::AddImage(scene, coin, "Flash", "reward_burst", {0, 0}, {kCoinSize * 2, kCoinSize * 2});
    flash.Add<Animator>().states.push_back(
        Tween("flash", {{0.0f, {}, 0.4f, 1.0f}, {0.18f, {}, 1.2f, 0.9f}, {0.5f, {}, 1.5f, 0.0f}}));
    SceneObject& face = kit::AddImage(scene, coin, "Face", medal.sprite, {0, 0}, {kCoinSize, kCoinSize});
    face.Add<Animator>().states.push_back(Tween(
        "pop",
        {{0.0f, {}, 0.2f, 0.0f}, {0.12f, {}, 1.35f, 1.0f}, {0.22f, {}, 0.9f, 1.0f}, {0.3f, {}, 1.0f, 1.0f}}));
    coin.SetActive(false);
}

// One category's panel. Its children by position are what the board reads:
// 0 the coin holder (coins at 1 to 3), 1 the bar holder (the fill at 0),
// 2 the title, 3 the description, 4 the status text; the badge comes after.
SceneObject& AddPanel(Scene& scene, SceneObject& canvas, const PanelText& text, Vec2 centre,
                      const std::array<AudioSource*, 3>& dings)
{
    SceneObject& panel = kit::AddImage(scene, canvas, text.name, "panel_achievement", centre, kPanelSize);

    SceneObject& coins = scene.Create("Coins", &panel);
    SceneObject& sockets = scene.Create("Sockets", &coins);
    for (float x : kCoinX)
        kit::AddImage(scene, sockets, "Socket", "coin_slot", {x, kCoinY}, {kCoinSize, kCoinSize});
    for (size_t i = 0; i < kMedals.size(); ++i)
        AddCoin(scene, coins, kMedals[i], *dings[i], kCoinX[i], i + 1 == kMedals.size());

    SceneObject& bar = kit::AddImage(scene, panel, "Bar", "progress_frame", kBarCentre, kBarSize);
    SceneObject& fill = kit::AddImage(scene, bar, "Fill", "progress_fill", {0, 0}, kFillSize);
    Image& fillImage = *fill.Get<Image>();
    fillImage.fillMethod = FillMethod::Horizontal;
    fillImage.SetFillAmount(0.0f);
    SceneObject& glint = kit::AddImage(scene, bar, "Glint", "progress_glint", {0, 0}, {46, 46});
    glint.Add<FillGlint>().fill = &fillImage;

    kit::AddLabel(scene, panel, "Title", text.title, {-40, -32}, {284, 40}, 29, kit::kGold, TextAlign::Left);
    kit::AddLabel(scene, panel, "Description", text.description, {50, 0}, {464, 30}, 19, kit::kMoonlight,
                  TextAlign::Left);
    kit::AddLabel(scene, panel, "StatusText", "", {186, 34}, {180, 32}, 22, kWhite, TextAlign::Right);
    kit::AddImage(scene, panel, "Badge", text.badge, {-236, -2}, {84, 84});
    return panel;
}

// One voice for each kind of medal, shared by the seven coins of that kind.
std::array<AudioSource*, 3> AddMedalDings(Scene& scene)
{
    SceneObject& dings = scene.Create("MedalDings");
    std::array<AudioSource*, 3> voices{};
    for (size_t i = 0; i < kMedals.size(); ++i)
    {
        SceneObject& voice = scene.Create(std::string(kMedals[i].name) + "Ding", &dings);
        voices[i] = &voice.Add<AudioSource>();
        voices[i]->clip = kit::Clip(scene, kMedals[i].sound);
        voices[i]->SetVolume(0.6f);
    }
    return voices;
}

} // namespace

// Scene 4: the achievements board. Seven panels in a trophy hall count up the
// lifetime totals into bars and medals.
void BuildAchievementsScene(Scene& scene)
{
    kit::AddCamera(scene);
    SceneObject& controller = scene.Create("AchievementsController");
    achievements_Script& board = controller.Add<achievements_Script>();

    SceneObject& music = kit::AddMusic(scene, "SoundManager", "music_achievements");
    if (!kit::MusicAllowed(scene))
        music.Get<AudioSource>()->playOnActivate = false;
    board.soundManager = &music;
    const std::array<AudioSource*, 3> dings = AddMedalDings(scene);

    SceneObject& canvas = kit::AddCanvas(scene, "Canvas");
    kit::AddImage(scene, canvas, "Hall", "achievements_bg", {640, 360}, {1280, 720});
    kit::AddLabel(scene, canvas, "Heading", "Achievements", {640, 50}, {700, 80}, 58, kit::kGold);
    SceneObject& close = kit::AddRoundButton(scene, canvas, "CloseButton", "icon_back", {66, 52}, 92,
                                             [&board] { board.CloseButton(); });
    scene.backControl = &close;

    // Two columns of three, the alchemist alone and centred below them.
    constexpr std::array<Vec2, 7> places = {
        {{330, 170}, {950, 170}, {330, 318}, {950, 318}, {330, 466}, {950, 466}, {640, 614}}};
    std::array<SceneObject*, 7> panels{};
    for (size_t i = 0; i < kPanels.size(); ++i)
        panels[i] = &AddPanel(scene, canvas, kPanels[i], places[i], dings);
    board.berryCollectorTransform = panels[0];
    board.travellerTransform = panels[1];
    board.drunkardTransform = panels[2];
    board.rareOPhileTransform = panels[3];
    board.adBumTransform = panels[4];
    board.hodophileTransform = panels[5];
    board.alchemistTransform = panels[6];

    // The board leaves its loading screen as the scene holds it: inactive.
    board.loadingScreen = &AddLoadingScreen(scene);
}

} // namespace moonbrew
