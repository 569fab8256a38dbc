#include "content/JourneyParts.h"
#include "content/Kit.h"
#include "journey/GameController.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

// A slow breathing glow behind the reward.
void AddGlowPulse(SceneObject& o)
{
    Animator& animator = o.Add<Animator>();
    AnimationState glow;
    glow.name = "glow";
    glow.keys = {{0.0f, {}, 0.95f, 0.85f}, {1.2f, {}, 1.06f, 1.0f}, {2.4f, {}, 0.95f, 0.85f}};
    animator.states.push_back(glow);
}

// The offer after a crash: a rewarded video for a rare berry, or the results.
void AddCrashedScreen(Scene& scene, SceneObject& canvas, GameController& gc)
{
    SceneObject& screen = kit::AddShade(scene, canvas, "CrashedScreen", kit::kDim);
    SceneObject& content = scene.Create("CrashedContent", &screen);
    kit::AddOpenAnimation(content);
    SceneObject& banner =
        kit::AddImage(scene, content, "CrashedBanner", "crashed_banner", {0, -170}, {700, 180});
    kit::AddLabel(scene, banner, "CrashedTitle", "Crashed!", {0, -18}, {420, 80}, 60, kWhite);
    SceneObject& distance =
        kit::AddLabel(scene, content, "CrashedDistance", "You flew 0 m", {0, -35}, {800, 76}, 60, kit::kGold);
    kit::AddLabel(scene, content, "CrashedOffer", "Watch a short video to earn a rare berry?", {0, 45},
                  {900, 60}, 38, kit::kMoonlight);
    SceneObject& watch = kit::AddPillButton(scene, content, "WatchAdButton", "button_pill_gold", "Watch",
                                            {-180, 165}, {320, 100}, [&gc] { gc.WatchAd(); });
    kit::AddImage(scene, watch, "VideoIcon", "icon_video", {-112, -4}, {70, 70});
    watch.FindInChildren("Caption")->localPosition = {26, -3, 0};
    kit::AddPillButton(scene, content, "SkipAdButton", "button_pill_violet", "No thanks", {180, 165},
                       {320, 100}, [&gc] { gc.SkipAd(); });
    screen.SetActive(false);
    gc.crashedScreen = &screen;
    gc.crashedDistanceText = distance.Get<Label>();
}

// The results over a dimmed run, as every panel opens: the score, the best,
// the berries caught, and the way on. The dimmed backdrop is the panel's
// own object, so it comes and goes with it.
SceneObject& AddGameOverPanel(Scene& scene, SceneObject& canvas, GameController& gc)
{
    SceneObject& backdrop = kit::AddShade(scene, canvas, "GameOverPanel", kit::kDim);
    SceneObject& panel = kit::AddImage(scene, backdrop, "GameOverContent", "panel_large", {0, 0}, {900, 560});
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    kit::AddLabel(scene, panel, "GameOverTitle", "Game Over", {0, -205}, {700, 90}, 70, kit::kGold);
    SceneObject& yours = kit::AddLabel(scene, panel, "YourScoreText", "Your Score : 0", {0, -122}, {760, 70},
                                       52, kit::kMoonlight);
    SceneObject& best =
        kit::AddLabel(scene, panel, "BestScoreText", "Best Score : 0", {0, -66}, {760, 56}, 40, kit::kGold);
    kit::AddImage(scene, panel, "BerriesCaughtIcon", "berry_2", {-150, -16}, {52, 52});
    SceneObject& caught = kit::AddLabel(scene, panel, "BerriesCaughtText", "0 berries caught", {55, -16},
                                        {330, 52}, 36, kit::kMoonlight, TextAlign::Left);
    SceneObject& notice = kit::AddLabel(scene, panel, "AdSkippedNotice",
                                        "The rare berry needs the whole video: none this time.", {0, 34},
                                        {760, 40}, 28, kit::kAmber);
    notice.SetActive(false);
    SceneObject& home = kit::AddRoundButton(scene, panel, "HomeButton", "icon_home", {-130, 135}, 124,
                                            [&gc] { gc.GoHome(); });
    kit::AddLabel(scene, panel, "HomeCaption", "Home", {-130, 222}, {220, 44}, 32, kit::kMoonlight);
    kit::AddRoundButton(scene, panel, "RestartButton", "icon_restart", {130, 135}, 124,
                        [&gc] { gc.RestartGame(); });
    kit::AddLabel(scene, panel, "RestartCaption", "Fly again", {130, 222}, {220, 44}, 32, kit::kMoonlight);

    // A new best: a ribbon across the panel's top edge, with a fanfare.
    SceneObject& ribbon =
        kit::AddImage(scene, panel, "NewBestBanner", "crashed_banner", {0, -290}, {520, 134});
    kit::AddLabel(scene, ribbon, "NewBestText", "New best!", {0, -14}, {380, 64}, 48, kit::kGold);
    kit::AddAttentionPulse(ribbon);
    AudioSource& fanfare = ribbon.Add<AudioSource>();
    fanfare.clip = kit::Clip(scene, "new_best");
    fanfare.playOnActivate = true;
    ribbon.SetActive(false);

    backdrop.SetActive(false);
    gc.gameOver = backdrop.Get<Image>();
    gc.yourScoreText = yours.Get<Label>();
    gc.bestScoreText = best.Get<Label>();
    gc.berriesCaughtText = caught.Get<Label>();
    gc.newBestBanner = &ribbon;
    gc.adSkippedNotice = &notice;
    return home;
}

void AddRewardPanel(Scene& scene, SceneObject& canvas, GameController& gc)
{
    SceneObject& panel = kit::AddShade(scene, canvas, "RewardPanel", kit::kDim);
    // Its own panel, over the game-over panel it opens from.
    SceneObject& content = kit::AddImage(scene, panel, "RewardContent", "panel_large", {0, 0}, {900, 560});
    kit::AddOpenAnimation(content);
    SceneObject& burst = kit::AddImage(scene, content, "RewardBurst", "reward_burst", {0, -80}, {330, 330});
    AddGlowPulse(burst);
    SceneObject& berry = kit::AddImage(scene, content, "RewardImage", "berry_4", {0, -80}, {170, 170});
    kit::AddLabel(scene, content, "RewardText", "You earned a rare berry!", {0, 112}, {800, 64}, 48,
                  kit::kGold);
    kit::AddPillButton(scene, content, "CloseRewardButton", "button_pill_green", "Great!", {0, 186},
                       {290, 90}, [&gc] { gc.CloseRewardBox(); });
    panel.SetActive(false);
    gc.rewardPanel = &panel;
    gc.rewardImage = berry.Get<Image>();
}

// The pause: the run stands still behind a dimmed screen until resumed.
void AddPausePanel(Scene& scene, SceneObject& canvas, GameController& gc)
{
    SceneObject& shade = kit::AddShade(scene, canvas, "PausePanel", kit::kDim);
    SceneObject& panel = kit::AddImage(scene, shade, "PauseContent", "panel_small", {0, 0}, {560, 400});
    panel.Get<Image>()->raycastTarget = true;
    kit::AddOpenAnimation(panel);
    kit::AddLabel(scene, panel, "PauseTitle", "Paused", {0, -125}, {400, 70}, 56, kit::kGold);
    kit::AddPillButton(scene, panel, "ResumeButton", "button_pill_green", "Resume", {0, -20}, {320, 100},
                       [&gc] { gc.ResumeGame(); });
    SceneObject& home = kit::AddPillButton(scene, panel, "PauseHomeButton", "button_pill_violet", "Home",
                                           {0, 95}, {320, 100}, [&gc] { gc.GoHome(); });
    kit::AddImage(scene, home, "HomeIcon", "icon_home", {-112, -4}, {70, 70});
    home.FindInChildren("Caption")->localPosition = {26, -3, 0};
    shade.SetActive(false);
    gc.pausePanel = &shade;
}

} // namespace

void AddEndOfRunScreens(Scene& scene, GameController& gc)
{
    SceneObject& canvas = kit::AddCanvas(scene, "EndOfRun", 10);
    AddCrashedScreen(scene, canvas, gc);
    SceneObject& home = AddGameOverPanel(scene, canvas, gc);
    AddRewardPanel(scene, canvas, gc);
    AddPausePanel(scene, canvas, gc);
    // The back key acts on the top-most panel: it closes the reward box
    // (which stores the totals), resumes a paused run, declines the offer,
    // goes home from the results, in flight pauses, and before the first
    // tap goes home.
    scene.backControls = {scene.FindByName("CloseRewardButton"),
                          scene.FindByName("ResumeButton"),
                          scene.FindByName("SkipAdButton"),
                          &home,
                          gc.pauseButton,
                          scene.FindByName("WaitingHomeButton")};
    // A gamepad's start button pauses a run in flight and starts one that
    // waits for its first tap; elsewhere it is back, so a second press
    // resumes.
    scene.pauseControls = {gc.pauseButton, scene.FindByName("TapToStart")};
}

} // namespace moonbrew
