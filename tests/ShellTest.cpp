/*
 * Runs the intro and menu scenes in a simulated runtime and checks what the player would see and
 * what is stored. A typical test sets preferences, starts a scene, sends presses, keys or time,
 * then inspects object flags, preferences, the active scene index or the platform's quit request.
 * Preferences outlive a scene start, which is how the tests model a second launch, whereas scene
 * objects have to be looked up again. A few tests build a small scene by hand to study one script
 * without the rest of the game.
 */
#include "GameTestSupport.h"
#include "content/Kit.h"
#include "platform/Animator.h"
#include "platform/AudioSource.h"
#include "platform/PreferenceStore.h"
#include "shell/BGmovementScriptMenuScene.h"
#include "shell/GameControllerMenuScene.h"
#include "shell/SceneLoading.h"
#include "shell/TipsScript.h"
#include "shell/videoScript.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

using test::GameTest;

// The program starts at the scene the command line names, and refuses an
// index that no scene of the game has.
TEST_F(GameTest, OnlyABuildIndexWithASceneCanStartTheGame)
{
    // The boots share one runtime, so the journey scene is the one left active after the loop.
    for (const int index : {scenes::kIntro, scenes::kMenu, scenes::kJourney})
        EXPECT_TRUE(game.runtime->Boot(index)) << index;
    EXPECT_FALSE(game.runtime->Boot(99));
    // The refused boot must leave the previously active scene in place.
    EXPECT_EQ(game.runtime->Loader().ActiveSceneIndex(), scenes::kJourney);
}

class IntroTest : public GameTest
{
};

TEST_F(IntroTest, FirstLaunchWipesEverythingAndLeavesOnlyTheResetFlag)
{
    // The reset flag is not set here, which is what marks a first launch. The values cover both
    // numbers and text, so a wipe limited to one type would leave entries behind.
    Prefs().SetInt(keys::kTotalBerries, 120);
    Prefs().SetString(keys::kSavedInventory, "1234");
    Prefs().SetInt(keys::kGameHints, 0);
    Prefs().SetInt(keys::kGameMusic, 0);
    Prefs().SetInt(keys::kInfoRead, 1);
    Start(scenes::kIntro);
    const auto entries = Prefs().Entries();
    // One remaining entry shows both that the old keys are gone and that the flag was written
    // after the wipe, not before it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].key, keys::kIsResetDone);
    EXPECT_EQ(Prefs().GetInt(keys::kIsResetDone), 1);
}

// A stored reset flag and whether starting the intro with it must wipe the preferences.
struct ResetCase
{
    // Empty means the key is not stored at all, which is a different case from a stored 0.
    std::optional<int> flag;
    bool wiped;
};

class IntroResetTest : public GameTest, public ::testing::WithParamInterface<ResetCase>
{
};

TEST_P(IntroResetTest, WipesOnlyWhenTheFlagIsMissingOrZero)
{
    if (GetParam().flag)
        Prefs().SetInt(keys::kIsResetDone, *GetParam().flag);
    // This key serves as the witness: it survives exactly when no wipe took place.
    Prefs().SetInt(keys::kTotalPlays, 7);
    Start(scenes::kIntro);
    EXPECT_EQ(Prefs().HasKey(keys::kTotalPlays), !GetParam().wiped);
    EXPECT_TRUE(Prefs().HasKey(keys::kIsResetDone));
}

// The flag is not compared with 1: 6 and -1 also count as done, and only a missing flag or 0 leads
// to a wipe.
INSTANTIATE_TEST_SUITE_P(Intro, IntroResetTest,
                         ::testing::Values(ResetCase{std::nullopt, true}, ResetCase{0, true},
                                           ResetCase{1, false}, ResetCase{6, false}, ResetCase{-1, false}));

// The mark is there, only of another type than the game writes (an odd
// save): the store is this game's own, and its progress is kept.
TEST_F(IntroTest, AMarkOfAnotherTypeWipesNothing)
{
    for (const bool asText : {true, false})
    {
        // Removes the mark of the previous round, so that the float round does not start with the
        // text one still stored.
        Prefs().DeleteAll();
        if (asText)
            Prefs().SetString(keys::kIsResetDone, "yes");
        else
            Prefs().SetFloat(keys::kIsResetDone, 1.0f);
        Prefs().SetInt(keys::kTotalPlays, 7);
        Start(scenes::kIntro);
        EXPECT_EQ(Prefs().GetInt(keys::kTotalPlays), 7) << (asText ? "text" : "float");
    }
}

TEST_F(IntroTest, SecondLaunchDeletesNothing)
{
    Start(scenes::kIntro);
    // This must come after the first start, which wipes the store and sets the flag. Stored
    // earlier, the value would be lost to that wipe and the test would say nothing about the
    // second launch.
    Prefs().SetString(keys::kSavedInventory, "55");
    Start(scenes::kIntro);
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "55");
}

TEST_F(IntroTest, SequenceHandsOverToTheMenuAfterAboutThreeSeconds)
{
    Start(scenes::kIntro);
    // The two runs bracket the handover: still in the intro at 2.8 seconds, in the menu by 3.2.
    game.RunFor(2.8f);
    EXPECT_EQ(ActiveIndex(), scenes::kIntro);
    EXPECT_FALSE(Find("LoadingScreen").ActiveFlag());
    game.RunFor(0.4f);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

TEST_F(IntroTest, TapSkipsToTheMenu)
{
    Start(scenes::kIntro);
    game.Tap({200, 300});
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

// The back key, as a tap, skips the rest of the intro.
TEST_F(IntroTest, TheBackKeySkipsToTheMenu)
{
    Start(scenes::kIntro);
    // Half a second is well short of the roughly three seconds the sequence takes, so the scene
    // change below can only come from the key.
    game.RunFor(0.5f);
    game.Key("escape");
    game.Frames(2);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
    EXPECT_FALSE(Find("LeaveQuestion").ActiveFlag()) << "the menu asks nothing of a key pressed before it";
}

TEST(IntroControllerTest, IntroNeverLeavesOnItsOwn)
{
    test::TestRuntime rt;
    // Scene 1 exists so that staying in scene 0 cannot be put down to having nowhere to go.
    rt.Register(1, [](Scene& s) { s.Create("Menu"); });
    rt.Boot(
        [](Scene& s)
        {
            SceneObject& loading = s.Create("LoadingScreen");
            // The script is added alone, without the sequence that drives the full intro scene.
            // Thirty seconds pass and it must neither change the scene nor show its loading
            // screen.
            s.Create("Intro").Add<videoScript>().loadingScreen = &loading;
        });
    rt.RunFor(30.0f);
    EXPECT_EQ(rt.runtime->Loader().ActiveSceneIndex(), 0);
    EXPECT_FALSE(rt.ActiveScene().FindByName("LoadingScreen")->ActiveFlag());
}

TEST(TipsTest, ShowsOneOfItsTipsOnTheThirdChildWhenFirstShownAndKeepsIt)
{
    std::set<std::string> seen;
    // Each seed gets its own runtime and scene, so every round is a first showing with a separate
    // draw.
    for (std::uint64_t seed = 1; seed <= 60; ++seed)
    {
        test::TestRuntime rt(seed);
        TipsScript* tips = nullptr;
        rt.Boot(
            [&](Scene& s)
            {
                SceneObject& display = s.Create("TipDisplay");
                tips = &display.Add<TipsScript>();
                for (int i = 0; i < 12; ++i)
                    tips->tips.push_back("tip " + std::to_string(i));
                // Creation order matters: Panel, Icon and Text become children 0, 1 and 2, and the
                // label is expected on child 2.
                s.Create("Panel", &display);
                s.Create("Icon", &display);
                s.Create("Text", &display).Add<Label>();
                // Hidden while the scene is still being built, so that the first showing happens
                // under the test's control below.
                display.SetActive(false);
            });
        SceneObject& display = *rt.ActiveScene().FindByName("TipDisplay");
        Label& label = *display.Child(2)->Get<Label>();
        rt.Frame();
        // No tip may be chosen while the display is still hidden.
        EXPECT_EQ(label.text, "");
        display.SetActive(true);
        // Read without running a frame, so the tip has to be set during SetActive itself.
        const std::string shown = label.text;
        // With a start position of 0, rfind can match only at the very beginning, which makes this
        // a "starts with" check.
        ASSERT_EQ(shown.rfind("tip ", 0), 0u) << "seed " << seed;
        seen.insert(shown);
        display.SetActive(false);
        display.SetActive(true);
        // Showing the display again must not draw a new tip.
        EXPECT_EQ(label.text, shown);
    }
    // Sixty draws from twelve tips reach most of them, and never a thirteenth.
    EXPECT_GE(seen.size(), 10u);
    EXPECT_LE(seen.size(), 12u);
}

TEST_F(IntroTest, EveryLoadingScreenHasTwelveTipsOnItsTipDisplay)
{
    for (int index : {scenes::kIntro, scenes::kMenu})
    {
        Start(index);
        SceneObject& screen = Find("LoadingScreen");
        EXPECT_FALSE(screen.ActiveFlag());
        TipsScript* tips = screen.GetInChildren<TipsScript>();
        ASSERT_NE(tips, nullptr);
        EXPECT_EQ(tips->tips.size(), 12u);
        // Activating the screen is what makes the tip script fill its label, so the text is
        // checked only after this.
        screen.SetActive(true);
        EXPECT_FALSE(tips->Object().Child(2)->Get<Label>()->text.empty());
    }
}

TEST_F(IntroTest, EveryTipIsLaidOutAsTwoLinesOfAboutTheSameLength)
{
    Start(scenes::kMenu);
    const TipsScript* tips = Find("LoadingScreen").GetInChildren<TipsScript>();
    ASSERT_NE(tips, nullptr);
    for (const std::string& tip : tips->tips)
    {
        // The line break is part of the tip text. Exactly one is required: the first find must
        // succeed and the second, starting just past it, must fail.
        const size_t cut = tip.find('\n');
        ASSERT_NE(cut, std::string::npos) << tip;
        EXPECT_EQ(tip.find('\n', cut + 1), std::string::npos) << tip;
        const std::string first = tip.substr(0, cut), second = tip.substr(cut + 1);
        EXPECT_NE(second.find(' '), std::string::npos) << "a word alone on a line: " << tip;
        EXPECT_LE(std::max(first.size(), second.size()), 48u) << "too wide for the tip box: " << tip;
        // The casts are needed because size_t subtraction would wrap when the second line is
        // longer. Lengths of 40 and 29 pass with a difference of 11, while 40 and 28 fail. Lengths
        // are counted in bytes.
        EXPECT_LT(std::abs(static_cast<int>(first.size()) - static_cast<int>(second.size())), 12) << tip;
    }
}

class MenuTest : public GameTest
{
protected:
    // Both helpers look the object up at every call and keep no reference, so they stay usable
    // after a test starts the menu again.
    GameControllerMenuScene& Menu() { return Get<GameControllerMenuScene>("MenuController"); }
    Animator& InfoAnimator() { return Get<Animator>("InfoButton"); }
};

TEST_F(MenuTest, FirstStartCreatesTheSettingsAndLeavesTheTogglesAsTheSceneHasThem)
{
    Start(scenes::kMenu);
    // Nothing was stored beforehand, so these values can only have been written by the menu as it
    // started.
    EXPECT_EQ(Prefs().GetInt(keys::kGameMusic), 1);
    EXPECT_EQ(Prefs().GetInt(keys::kGameHints), 1);
    EXPECT_TRUE(Get<Toggle>("GameMusicToggle").IsOn());
    EXPECT_TRUE(Get<Toggle>("GameHintsToggle").IsOn());
    EXPECT_TRUE(InfoAnimator().Enabled());
    EXPECT_TRUE(Find("BackgroundMusic").ActiveFlag());
    EXPECT_TRUE(Get<AudioSource>("BackgroundMusic").IsPlaying());
    EXPECT_FALSE(Find("Information").ActiveFlag());
    EXPECT_FALSE(Find("InformationScreen").ActiveFlag());
    EXPECT_FALSE(Find("Settings").ActiveFlag());
    EXPECT_FALSE(Find("LoadingScreen").ActiveFlag());
}

// A stored "information read" value and whether the button should still animate.
struct InfoReadCase
{
    std::optional<int> stored;
    bool animating;
};

class MenuInfoReadTest : public MenuTest, public ::testing::WithParamInterface<InfoReadCase>
{
};

// Unlike the reset flag, this value is compared with 1 exactly, so a stored 2 still counts as
// unread.
TEST_P(MenuInfoReadTest, OnlyTheValueOneStopsTheAttentionAnimation)
{
    if (GetParam().stored)
        Prefs().SetInt(keys::kInfoRead, *GetParam().stored);
    Start(scenes::kMenu);
    EXPECT_EQ(InfoAnimator().Enabled(), GetParam().animating);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuInfoReadTest,
                         ::testing::Values(InfoReadCase{std::nullopt, true}, InfoReadCase{0, true},
                                           InfoReadCase{2, true}, InfoReadCase{1, false}));

TEST_F(MenuTest, OpeningTheInformationMarksItReadAndStopsTheButton)
{
    Start(scenes::kMenu);
    Press("InfoButton");
    EXPECT_TRUE(Find("InformationScreen").ActiveFlag());
    EXPECT_TRUE(Find("Information").ActiveFlag());
    // The mark is stored on opening, before the panel is closed, and the animation stops at once
    // instead of at the next menu start.
    EXPECT_EQ(Prefs().GetInt(keys::kInfoRead), 1);
    EXPECT_FALSE(InfoAnimator().Enabled());
    Press("CloseInfoButton");
    EXPECT_FALSE(Find("Information").ActiveFlag());
    EXPECT_FALSE(Find("InformationScreen").ActiveFlag());
}

TEST_F(MenuTest, SettingsPanelOpensAndCloses)
{
    Start(scenes::kMenu);
    Press("SettingsButton");
    EXPECT_TRUE(Find("SettingsScreen").ActiveFlag());
    EXPECT_TRUE(Find("Settings").ActiveFlag());
    Press("CloseSettingsButton");
    EXPECT_FALSE(Find("Settings").ActiveFlag());
    EXPECT_FALSE(Find("SettingsScreen").ActiveFlag());
}

TEST_F(MenuTest, ATurnedOffToggleComesBackOffAndTheMusicStaysSilent)
{
    Start(scenes::kMenu);
    // Shows that the music does play by default; without this, the later checks for silence could
    // pass for the wrong reason.
    EXPECT_TRUE(game.device.Played("music_menu"));
    Press("SettingsButton");
    Press("GameMusicToggle");
    Press("GameHintsToggle");
    EXPECT_EQ(Prefs().GetInt(keys::kGameMusic), 0);
    EXPECT_EQ(Prefs().GetInt(keys::kGameHints), 0);
    EXPECT_FALSE(Get<AudioSource>("BackgroundMusic").IsPlaying());

    // Clears the record of played sounds, so the checks below see only what the second start
    // plays.
    game.device.played.clear();
    Start(scenes::kMenu);
    EXPECT_FALSE(Get<Toggle>("GameMusicToggle").IsOn());
    EXPECT_FALSE(Get<Toggle>("GameHintsToggle").IsOn());
    // Setting the toggles to off during start must not be taken for a press that flips the stored
    // value back.
    EXPECT_EQ(Prefs().GetInt(keys::kGameMusic), 0);
    // Not even a first note before the setting is read.
    EXPECT_FALSE(game.device.Played("music_menu"));
    game.RunFor(2.0f);
    EXPECT_FALSE(game.device.Played("music_menu"));

    // Switched back on, the music plays again.
    Press("SettingsButton");
    Press("GameMusicToggle");
    EXPECT_TRUE(game.device.Played("music_menu"));
    EXPECT_TRUE(Get<AudioSource>("BackgroundMusic").IsPlaying());
}

TEST_F(MenuTest, TheBackKeyClosesTheOpenPanelBeforeAskingAnything)
{
    Start(scenes::kMenu);
    // Each row names the button that opens a panel, the screen shown with it and the panel itself.
    const struct
    {
        const char* open;
        const char* shade;
        const char* panel;
    } panels[] = {{"InfoButton", "InformationScreen", "Information"},
                  {"SettingsButton", "SettingsScreen", "Settings"}};
    for (const auto& p : panels)
    {
        // A single back key must do one thing only: close the panel and its screen, without also
        // raising the leave question.
        Drive(std::string("press ") + p.open + "\nkey escape\n");
        EXPECT_FALSE(Find(p.panel).ActiveFlag()) << p.panel;
        EXPECT_FALSE(Find(p.shade).ActiveFlag()) << p.shade;
        EXPECT_FALSE(Find("LeaveQuestion").ActiveFlag()) << p.panel;
        EXPECT_EQ(ActiveIndex(), scenes::kMenu);
    }
    EXPECT_FALSE(game.runtime->Platform().QuitRequested());
}

// The back key on the bare menu asks whether to leave the game; a second back
// or "Stay" answers no.
TEST_F(MenuTest, TheBackKeyOnTheBareMenuAsksWhetherToLeave)
{
    Start(scenes::kMenu);
    EXPECT_FALSE(Find("LeaveQuestion").ActiveFlag());
    EXPECT_FALSE(Find("LeaveScreen").ActiveFlag());
    // The two ways of answering no. Each round opens the question afresh, so the second round also
    // shows that it can be asked again.
    for (const char* stay : {"key escape", "press StayButton"})
    {
        Drive("key escape\n");
        EXPECT_TRUE(Find("LeaveQuestion").ActiveFlag()) << stay;
        EXPECT_TRUE(Find("LeaveScreen").ActiveFlag()) << stay;
        // The question covers the menu: its buttons are out of reach.
        EXPECT_EQ(Active().HitTest(ScreenPoint(Find("LabButton"))), &Find("LeaveScreen"));
        Drive(std::string(stay) + "\n");
        EXPECT_FALSE(Find("LeaveQuestion").ActiveFlag()) << stay;
        EXPECT_FALSE(Find("LeaveScreen").ActiveFlag()) << stay;
        EXPECT_EQ(ActiveIndex(), scenes::kMenu);
        EXPECT_FALSE(game.runtime->Platform().QuitRequested()) << stay;
    }
    // Only the leave button may set the quit request; the checks in the loop showed it still unset
    // after each refusal.
    Drive("key escape\npress LeaveButton\n");
    EXPECT_TRUE(game.runtime->Platform().QuitRequested());
}

TEST_F(MenuTest, TheBackKeyAsksNothingWhileTheMenuLoadsAnotherScene)
{
    Start(scenes::kMenu);
    // Stretches the load over several frames, so the menu is still the active scene when the key
    // arrives.
    game.runtime->Loader().loadFrames = 5;
    Menu().Lab();
    game.Key("escape");
    game.Frame();
    EXPECT_FALSE(Find("LeaveQuestion").ActiveFlag());
    EXPECT_FALSE(game.runtime->Platform().QuitRequested());
}

// A menu button and the build index it must lead to.
struct LeaveCase
{
    const char* button;
    int target;
};

class MenuLeaveTest : public MenuTest, public ::testing::WithParamInterface<LeaveCase>
{
};

TEST_P(MenuLeaveTest, ButtonLoadsItsScene)
{
    // Simple scenes take the place of the targets, so the test does not depend on their content.
    // The "Arrived" object later confirms that one of these was loaded.
    for (int index = 2; index <= 5; ++index)
        game.Register(index, [](Scene& s) { s.Create("Arrived"); });
    Start(scenes::kMenu);
    SceneObject& button = Find(GetParam().button);
    // The position is taken while the menu is still active, because the button belongs to that
    // scene.
    const Vec2 at = ScreenPoint(button);
    game.Queue(InputEvent::Kind::PointerDown, at);
    game.Frame();
    // A press alone must not leave the menu; the click counts when the pointer is released.
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
    game.Queue(InputEvent::Kind::PointerUp, at);
    game.Frame();
    EXPECT_EQ(ActiveIndex(), GetParam().target);
    EXPECT_NE(Active().FindByName("Arrived"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Menu, MenuLeaveTest,
                         ::testing::Values(LeaveCase{"StartButton", scenes::kJourney},
                                           LeaveCase{"LabButton", scenes::kLab},
                                           LeaveCase{"AchievementsButton", scenes::kAchievements},
                                           LeaveCase{"ShopButton", scenes::kShop}));

TEST_F(MenuTest, LeavingShowsTheLoadingScreenAndStopsTheMusicBeforeTheLoad)
{
    Start(scenes::kMenu);
    game.runtime->Loader().loadFrames = 5;
    game.Register(scenes::kLab, [](Scene& s) { s.Create("Arrived"); });
    Menu().Lab();
    // Checked before any frame runs: the screen must appear and the music must stop within the
    // call to Lab, not when the load completes.
    EXPECT_TRUE(Find("LoadingScreen").ActiveFlag());
    EXPECT_FALSE(Find("BackgroundMusic").ActiveFlag());
    EXPECT_FALSE(Get<AudioSource>("BackgroundMusic").IsPlaying());
    // Three frames fall short of the five the load takes; five more make eight, enough for the new
    // scene to be active.
    game.Frames(3);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
    game.Frames(5);
    EXPECT_EQ(ActiveIndex(), scenes::kLab);
}

// The quit button lies where the other scenes have their back button: a press meant as "back" asks first.
TEST_F(MenuTest, QuitAsksWhetherToLeaveAndLeaveAsksThePlatformToQuit)
{
    Start(scenes::kMenu);
    Press("QuitButton");
    EXPECT_TRUE(Find("LeaveQuestion").ActiveFlag());
    EXPECT_FALSE(game.runtime->Platform().QuitRequested());
    // Staying has to close the question without leaving a quit request behind, and the quit button
    // must then work a second time.
    Press("StayButton");
    EXPECT_FALSE(Find("LeaveQuestion").ActiveFlag());
    EXPECT_FALSE(game.runtime->Platform().QuitRequested());
    Press("QuitButton");
    Press("LeaveButton");
    EXPECT_TRUE(game.runtime->Platform().QuitRequested());
}

TEST_F(MenuTest, BackgroundsDriftSixtyUnitsLeftInAMinute)
{
    Start(scenes::kMenu);
    // Holds each object with a copy of its starting position, since the object's own position
    // changes during the run.
    std::vector<std::pair<SceneObject*, Vec3>> drifting;
    for (SceneObject* o : Active().AllObjects())
        if (o->Get<BGmovementScriptMenuScene>())
            drifting.emplace_back(o, o->localPosition);
    // Without this, an empty list would skip the loop below and the test would pass without
    // checking anything.
    ASSERT_GE(drifting.size(), 2u);
    game.RunFor(60.0f);
    for (const auto& [o, before] : drifting)
    {
        // The drift is one unit per second, so 60 seconds move x by -60. The tolerance absorbs
        // rounding from many small float steps, while y is not moved at all and is compared
        // exactly.
        EXPECT_NEAR(o->localPosition.x, before.x - 60.0f, 0.05f) << o->name;
        EXPECT_EQ(o->localPosition.y, before.y);
        EXPECT_EQ(o->localPosition.z, 0.0f);
    }
}

} // namespace
} // namespace moonbrew
