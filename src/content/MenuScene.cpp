#include "content/Kit.h"
#include "content/LoadingScreen.h"
#include "content/SceneBuilders.h"
#include "platform/AudioSource.h"
#include "shell/BGmovementScriptMenuScene.h"
#include "shell/EndlessStrip.h"
#include "shell/GameControllerMenuScene.h"

namespace moonbrew
{

namespace
{

const char* kHowToPlay =
    "Tap anywhere to keep the witch in the air. Her energy drains all the time: catch the bright berries to "
    "refill it, and steer clear of the spiky poison berries and the thorny trees. When the energy is gone she "
    "falls.\n\nIn the lab, drop six ingredients into the cauldron and boil them to brew new berries or potions. "
    "Put potions into the three holders, then tap a holder during your next flight to drink it.\n\n"
    "Keyboard: space or return taps, escape goes back, F11 switches full screen, F12 saves a screenshot. "
    "Gamepad: A (the lower button) taps, B (the right one) goes back, start pauses a run.";

// A silhouette strip that drifts left for as long as the menu is open: tiles
// of one picture side by side, each one that drifts out at the left coming
// back in at the right.
void AddDriftingStrip(Scene& scene, SceneObject& canvas, const char* name, const char* sprite, float height,
                      float centreY)
{
    constexpr int kTiles = 4;
    constexpr float kTileWidth = 2560.0f;
    // The tiles overlap by a pixel, so no seam opens between them.
    constexpr float kTileStep = kTileWidth - 1.0f;
    SceneObject& strip = scene.Create(name, &canvas);
    strip.Add<BGmovementScriptMenuScene>();
    EndlessStrip& endless = strip.Add<EndlessStrip>();
    endless.tileStep = kTileStep;
    endless.tileWidth = kTileWidth;
    for (int i = 0; i < kTiles; ++i)
        kit::AddImage(scene, strip, "Tile", sprite, {kTileWidth / 2 + i * kTileStep, centreY},
                      {kTileWidth, height});
}

void AddMenuButton(Scene& scene, SceneObject& canvas, const char* name, const char* icon, const char* caption,
                   float x, std::function<void()> onClick)
{
    kit::AddRoundButton(scene, canvas, name, icon, {x, 560}, 116, std::move(onClick));
    kit::AddLabel(scene, canvas, std::string(name) + "Caption", caption, {x, 640}, {220, 44}, 30,
                  kit::kMoonlight);
}

// A panel over a dim shade, opening with the menu's little animation, with
// its heading at the top.
struct MenuPanel
{
    SceneObject& shade;
    SceneObject& panel;
};

MenuPanel AddPanel(Scene& scene, SceneObject& panels, const char* shadeName, const char* name,
                   const char* sprite, Vec2 size, const char* heading, float headingY, Vec2 headingBox,
                   float headingSize)
{
    SceneObject& shade = kit::AddShade(scene, panels, shadeName, kit::kDim);
    SceneObject& panel = kit::AddImage(scene, panels, name, sprite, {640, 360}, size);
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    kit::AddLabel(scene, panel, "Heading", heading, {0, headingY}, headingBox, headingSize, kit::kGold);
    return {shade, panel};
}

} // namespace

// Scene 1: the main menu, the hub of the game.
void BuildMenuScene(Scene& scene)
{
    kit::AddCamera(scene);
    SceneObject& music = kit::AddMusic(scene, "BackgroundMusic", "music_menu");
    // Silent until the controller has read the music setting.
    music.SetActive(false);
    SceneObject& controllerObject = scene.Create("MenuController");
    GameControllerMenuScene& menu = controllerObject.Add<GameControllerMenuScene>();
    menu.bgMusic = &music;

    SceneObject& canvas = kit::AddCanvas(scene, "Canvas");
    kit::AddImage(scene, canvas, "Sky", "menu_sky", {640, 360}, {1280, 720});
    kit::AddImage(scene, canvas, "Stars", "stars_layer", {640, 360}, {1280, 720});
    AddDriftingStrip(scene, canvas, "FarHills", "menu_hills_far", 360, 540);
    AddDriftingStrip(scene, canvas, "NearForest", "menu_forest_near", 300, 570);
    kit::AddImage(scene, canvas, "Emblem", "title_emblem", {640, 128}, {338, 234});
    kit::AddLabel(scene, canvas, "Title", "Moonbrew", {640, 282}, {800, 120}, 100, kit::kGold);

    // The start button covers the middle of the screen, where space, return
    // and a gamepad's A tap: from a keyboard or a pad alone the menu flies.
    kit::AddPillButton(scene, canvas, "StartButton", "button_pill_green", "Fly!", {640, 398}, {340, 106},
                       [&menu] { menu.StartGame(); });
    AddMenuButton(scene, canvas, "LabButton", "icon_lab", "Lab", 440, [&menu] { menu.Lab(); });
    AddMenuButton(scene, canvas, "AchievementsButton", "icon_trophy", "Trophies", 640,
                  [&menu] { menu.Achievements(); });
    AddMenuButton(scene, canvas, "ShopButton", "icon_shop", "Shop", 840, [&menu] { menu.Shop(); });
    // The quit button sits where every other scene has its way back: it asks
    // first, as the back key does, and the question's Leave quits.
    kit::AddRoundButton(scene, canvas, "QuitButton", "icon_quit", {70, 70}, 96,
                        [&menu] { menu.AskToLeave(); });
    SceneObject& info = kit::AddRoundButton(scene, canvas, "InfoButton", "icon_info", {1090, 70}, 96,
                                            [&menu] { menu.ShowInformation(); });
    kit::AddAttentionPulse(info);
    kit::AddRoundButton(scene, canvas, "SettingsButton", "icon_settings", {1210, 70}, 96,
                        [&menu] { menu.ShowSettings(); });
    menu.infoButton = &info;

    SceneObject& panels = kit::AddCanvas(scene, "Panels", 10);

    const auto [infoShade, infoPanel] =
        AddPanel(scene, panels, "InformationScreen", "Information", "panel_large", {1040, 660}, "How to play",
                 -255, {700, 70}, 50);
    kit::AddLabel(scene, infoPanel, "Text", kHowToPlay, {0, 25}, {900, 470}, 27, kit::kMoonlight,
                  TextAlign::Left);
    kit::AddRoundButton(scene, infoPanel, "CloseInfoButton", "icon_close", {470, -280}, 92,
                        [&menu] { menu.CloseInformation(); });
    menu.informationScreen = &infoShade;
    menu.information = &infoPanel;

    const auto [settingsShade, settingsPanel] =
        AddPanel(scene, panels, "SettingsScreen", "Settings", "panel_small", {560, 360}, "Settings", -125,
                 {400, 64}, 48);
    kit::AddLabel(scene, settingsPanel, "MusicLabel", "Music", {-90, -20}, {260, 60}, 36, kit::kMoonlight,
                  TextAlign::Left);
    SceneObject& musicToggle = kit::AddToggle(scene, settingsPanel, "GameMusicToggle", {150, -20},
                                              [&menu, &music](bool on)
                                              {
                                                  menu.ToggleGameMusic(on);
                                                  // The switch also starts or stops the menu's music.
                                                  music.SetActive(on);
                                              });
    kit::AddLabel(scene, settingsPanel, "HintsLabel", "Lab hints", {-90, 90}, {260, 60}, 36, kit::kMoonlight,
                  TextAlign::Left);
    SceneObject& hintsToggle = kit::AddToggle(scene, settingsPanel, "GameHintsToggle", {150, 90},
                                              [&menu](bool on) { menu.ToggleGameHints(on); });
    kit::AddRoundButton(scene, settingsPanel, "CloseSettingsButton", "icon_close", {240, -140}, 92,
                        [&menu] { menu.CloseSettings(); });
    menu.Settingscreen = &settingsShade;
    menu.settings = &settingsPanel;
    menu.gameMusic = musicToggle.Get<Toggle>();
    menu.gameHints = hintsToggle.Get<Toggle>();
    // The settings panel is closed when the menu opens.
    settingsShade.SetActive(false);
    settingsPanel.SetActive(false);

    const auto [leaveShade, leavePanel] =
        AddPanel(scene, panels, "LeaveScreen", "LeaveQuestion", "panel_small", {520, 300}, "Leave Moonbrew?",
                 -60, {440, 64}, 46);
    kit::AddPillButton(scene, leavePanel, "LeaveButton", "button_pill_violet", "Leave", {-115, 70}, {200, 80},
                       [&menu] { menu.QuitGame(); });
    kit::AddPillButton(scene, leavePanel, "StayButton", "button_pill_green", "Stay", {115, 70}, {200, 80},
                       [&menu] { menu.CloseLeaveQuestion(); });
    menu.leaveScreen = &leaveShade;
    menu.leaveQuestion = &leavePanel;
    // Closed when the menu opens.
    leaveShade.SetActive(false);
    leavePanel.SetActive(false);

    menu.loadingScreen = &AddLoadingScreen(scene);
    // The back key closes the open panel; with none open it asks whether to
    // leave the game, and a second back stays.
    scene.backControls = {scene.FindByName("StayButton"), scene.FindByName("CloseInfoButton"),
                          scene.FindByName("CloseSettingsButton")};
    scene.backAction = [&menu]
    {
        menu.AskToLeave();
    };
}

} // namespace moonbrew
