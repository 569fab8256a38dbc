/*
 * Plays the end of a run: the crash, the stored totals, the result screens and the rewarded video.
 * Tests prepare stored values, fly and crash through a helper, and then compare texts, panels and
 * preferences. The crash stores its results at once, while the screens appear after the explosion,
 * so tests that look at panels first let game time pass. The rewarded tests build on the same
 * helpers but wait for a video to be ready before crashing. Stored preferences carry over between
 * runs within a test, so totals are often compared with a reading taken earlier.
 */
#include "JourneyTestSupport.h"
#include "platform/Log.h"
#include "state/Inventory.h"

#include <cstdint>
#include <limits>
#include <string_view>

namespace moonbrew
{
namespace
{

using test::JourneyTest;

class EndOfRunTest : public JourneyTest
{
protected:
    // Flies, recycles `chunks` chunks, collects `berries`, and crashes.
    void RunAndCrash(int chunks, std::vector<int> berries = {})
    {
        OpenJourney();
        TapToStart();
        // Cycles through the chunk names bg1 to bg4: i = 3 gives bg4 and i = 4 gives bg1 again.
        // One recycle is worth 10 points, which is how the tests choose their scores.
        for (int i = 0; i < chunks; ++i)
            Gc().GetNext("bg" + std::to_string(i % 4 + 1));
        // The berries go through the slot of one chunk, because the tests care about their ids and
        // not where they were picked.
        for (int id : berries)
            Gc().CollectBerry(id, Chunk(1).berrySlot);
        Gc().PlayerDead();
    }
    SceneObject& GameOverPanel() { return Gc().gameOver->Object(); }
    // Runs until the explosion has ended and asked for the end-of-run screens.
    void WaitForScreens() { game.RunFor(1.0f); }
};

TEST_F(EndOfRunTest, ACrashBeforeAnyRecycleScoresNothing)
{
    RunAndCrash(0);
    EXPECT_EQ(Gc().yourScoreText->text, "Your Score : 0");
    EXPECT_EQ(Gc().bestScoreText->text, "Best Score : 0");
    EXPECT_EQ(Prefs().GetInt(keys::kTotalDistance), 0);
    EXPECT_EQ(Prefs().GetFloat(keys::kBestScore), 0.0f);
}

// 13 recycles at 10 each make 130, which is added to the stored distance, 1000 + 130 = 1130, and
// replaces the best of 120.
TEST_F(EndOfRunTest, ThirteenRecyclesScoreOneHundredThirtyAndBeatTheBest)
{
    Prefs().SetInt(keys::kTotalDistance, 1000);
    Prefs().SetFloat(keys::kBestScore, 120.0f);
    RunAndCrash(13);
    EXPECT_EQ(Gc().yourScoreText->text, "Your Score : 130");
    EXPECT_EQ(Gc().bestScoreText->text, "Best Score : 130");
    EXPECT_EQ(Prefs().GetInt(keys::kTotalDistance), 1130);
    EXPECT_EQ(Prefs().GetFloat(keys::kBestScore), 130.0f);
}

TEST_F(EndOfRunTest, TheScreensTellTheDistanceTheBerriesAndANewBest)
{
    UseAds(AdMode::None);
    Prefs().SetFloat(keys::kBestScore, 120.0f);
    // Four berries are collected but three are counted: 2, 2 and 5 count, while 8 does not.
    RunAndCrash(13, {2, 2, 5, 8});
    EXPECT_EQ(Gc().crashedDistanceText->text, "You flew 130 m");
    EXPECT_EQ(Gc().berriesCaughtText->text, "3 berries caught");
    WaitForScreens();
    ASSERT_TRUE(GameOverPanel().ActiveFlag());
    EXPECT_TRUE(Gc().newBestBanner->ActiveInTree());
    EXPECT_TRUE(game.device.Played("new_best"));

    // Only beating the best is celebrated.
    game.device.played.clear();
    // The second run starts from the best of 130 left by the first and scores 0, so the banner and
    // its sound must stay away and the run's own counts must start again.
    Press("RestartButton");
    TapToStart();
    Gc().PlayerDead();
    WaitForScreens();
    EXPECT_EQ(Gc().crashedDistanceText->text, "You flew 0 m");
    EXPECT_EQ(Gc().berriesCaughtText->text, "0 berries caught");
    EXPECT_FALSE(Gc().newBestBanner->ActiveInTree());
    EXPECT_FALSE(game.device.Played("new_best"));
}

// Two recycles score 20, which must neither replace the stored 480 nor be shown as the best.
TEST_F(EndOfRunTest, ARunBelowTheBestShowsTheStoredBest)
{
    Prefs().SetFloat(keys::kBestScore, 480.0f);
    RunAndCrash(2);
    EXPECT_EQ(Gc().yourScoreText->text, "Your Score : 20");
    EXPECT_EQ(Gc().bestScoreText->text, "Best Score : 480");
    EXPECT_EQ(Prefs().GetFloat(keys::kBestScore), 480.0f);
}

TEST_F(EndOfRunTest, TheCrashStoresTheRunsBerriesAndTotalsOnce)
{
    Prefs().SetString(keys::kSavedInventory, "11");
    Prefs().SetInt(keys::kTotalBerries, 10);
    Prefs().SetInt(keys::kTotalRareBerries, 2);
    Prefs().SetInt(keys::kTotalPlays, 3);
    // Of these ids 2, 2 and 5 are kept, so the inventory grows from 11 to 11225 in the order of
    // collection. That is 10 + 3 = 13 berries, and the 5 raises the rare ones from 2 to 3.
    RunAndCrash(1, {2, 2, 5, 8});
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "11225");
    EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), 13);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalRareBerries), 3);
    // The run itself counts: it was raised at the tap.
    EXPECT_EQ(Prefs().GetInt(keys::kTotalPlays), 4);
    EXPECT_FALSE(Witch().ActiveFlag());
    EXPECT_TRUE(Gc().gamePaused);
    // Nothing more is stored while the screens follow.
    WaitForScreens();
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "11225");
}

TEST_F(EndOfRunTest, LifetimeTotalsStopAtTheLargestValueInsteadOfWrapping)
{
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    for (const std::string_view key :
         {keys::kTotalBerries, keys::kTotalRareBerries, keys::kTotalPlays, keys::kTotalDistance})
        Prefs().SetInt(key, kMax - 1);
    // The totals start one below the limit. The run adds 1 to the plays, which land exactly on it,
    // but 3 berries and a distance of 30, which would wrap without the clamp.
    RunAndCrash(3, {4, 5, 1});
    for (const std::string_view key :
         {keys::kTotalBerries, keys::kTotalRareBerries, keys::kTotalPlays, keys::kTotalDistance})
        EXPECT_EQ(Prefs().GetInt(key), kMax) << key;
}

TEST_F(EndOfRunTest, ABestScoreBeyondTheIntegerRangeShowsAsTheLargestNumber)
{
    struct Case
    {
        float best;
        const char* shown;
    };
    // A float of 1.0e30 does not fit a 64-bit integer, and converting it unchecked is undefined,
    // so the largest such integer, 2^63 - 1, is shown. The negative best is simply beaten by the
    // run's 20.
    const Case cases[] = {
        {1.0e30f, "Best Score : 9223372036854775807"},
        {-1.0e30f, "Best Score : 20"},
    };
    for (const Case& c : cases)
    {
        // Set anew in each round, because the previous round leaves its own best in the
        // preferences.
        Prefs().SetFloat(keys::kBestScore, c.best);
        RunAndCrash(2);
        EXPECT_EQ(Gc().bestScoreText->text, c.shown) << c.best;
    }
}

TEST_F(EndOfRunTest, ARunWithoutGoodBerriesStillCreatesTheInventory)
{
    RunAndCrash(0);
    // Asks for the key as well as the value, which tells a stored inventory from one that was not
    // written.
    ASSERT_TRUE(Prefs().HasKey(keys::kSavedInventory));
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "");
}

TEST_F(EndOfRunTest, TheCrashRemovesOneSparklePerChunk)
{
    OpenJourney();
    TapToStart();
    for (int c = 0; c < 4; ++c)
        Active().Copy(*Gc().RareBerryEffect, Chunk(c).berryImage->Object());
    // Chunk 2 gets a second sparkle, so after the crash it must have one left while the other
    // three have none.
    Active().Copy(*Gc().RareBerryEffect, Chunk(2).berryImage->Object());
    Gc().PlayerDead();
    // Destroyed objects go at the end of a frame, so the children are counted after one has run.
    game.Frame();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Chunk(c).berryImage->Object().ChildCount(), c == 2 ? 1 : 0) << "chunk " << c;
    EXPECT_FALSE(Gc().violetAction);
}

TEST_F(EndOfRunTest, WithNoVideoReadyTheGameOverPanelFollowsTheExplosion)
{
    UseAds(AdMode::None);
    RunAndCrash(3);
    // The crash alone must not open the panel; it has to wait for the explosion.
    EXPECT_FALSE(GameOverPanel().ActiveFlag());
    WaitForScreens();
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
    EXPECT_FALSE(Gc().crashedScreen->ActiveFlag());
}

TEST_F(EndOfRunTest, TheBackKeyDoesNothingWhileARestartLoads)
{
    UseAds(AdMode::None);
    RunAndCrash(0);
    WaitForScreens();
    // Stretches the load over 20 frames, so the key press falls while it is still running. The 30
    // frames below are enough to finish it.
    game.runtime->Loader().loadFrames = 20;
    Press("RestartButton");
    ASSERT_TRUE(Gc().loadingScreen->ActiveFlag());
    game.Key("escape");
    EXPECT_TRUE(GameOverPanel().ActiveFlag()) << "the home button behind the loading screen was pressed";
    game.Frames(30);
    EXPECT_EQ(ActiveIndex(), scenes::kJourney);
    EXPECT_TRUE(Gc().tapToStart->Object().ActiveFlag());
}

TEST_F(EndOfRunTest, RestartReloadsTheJourneyAndHomeOpensTheMenu)
{
    UseAds(AdMode::None);
    RunAndCrash(1);
    WaitForScreens();
    Press("RestartButton");
    EXPECT_EQ(ActiveIndex(), scenes::kJourney);
    // The reloaded journey waits for a tap again, with the score back at zero.
    EXPECT_TRUE(Gc().gamePaused);
    EXPECT_EQ(Gc().score, 0.0f);
    Gc().PlayerDead();
    WaitForScreens();
    Press("HomeButton");
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

// Adds a loaded video to the crash helpers. The tests rely on the default ad mode unless they call
// UseAds.
class RewardedAdTest : public EndOfRunTest
{
protected:
    // Crashes once the network has a video ready, and waits for the offer.
    void CrashWithVideoReady()
    {
        OpenJourney();
        TapToStart();
        Witch().SetActive(false); // keep her out of the trees while the video loads
        // A video is not ready straight after the journey opens, so the game runs long enough for
        // it to load. Crashing sooner would lead to the game over panel without an offer.
        game.RunFor(1.6f);
        // She has to be back before the crash, so that it happens to an active witch as in a
        // normal run.
        Witch().SetActive(true);
        Gc().PlayerDead();
        WaitForScreens();
    }
    void WatchToTheEnd()
    {
        Press("WatchAdButton");
        // 5.2 seconds lie beyond the end of the video, so closing it counts as watched; closing
        // after 2 seconds counts as skipped.
        game.RunFor(5.2f);
        Press("AdCloseButton");
        game.Frames(2);
    }
    const Log& GameLog() { return game.log; }
};

TEST_F(RewardedAdTest, AReadyVideoIsOfferedAfterTheCrash)
{
    CrashWithVideoReady();
    EXPECT_TRUE(Gc().crashedScreen->ActiveFlag());
    EXPECT_FALSE(GameOverPanel().ActiveFlag());
}

TEST_F(RewardedAdTest, AFinishedVideoAddsOneRareBerryAtOnceAndCountsTheAd)
{
    CrashWithVideoReady();
    // Read after the crash, so that the run's own berries are already in it and the difference is
    // the reward alone.
    const std::string before = Prefs().GetString(keys::kSavedInventory);
    const int berries = Prefs().GetInt(keys::kTotalBerries);
    WatchToTheEnd();
    EXPECT_TRUE(GameLog().Contains("The ad was successfully shown."));
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
    EXPECT_TRUE(Gc().rewardPanel->ActiveFlag());
    const std::string after = Prefs().GetString(keys::kSavedInventory);
    // Exactly one character may be added. The ASSERT also keeps back() below from being called on
    // an empty string.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.substr(0, before.size()), before);
    const char reward = after.back();
    EXPECT_TRUE(reward == '4' || reward == '5');
    // The stored digit is the index of the picture: '4' - '0' = 4 selects berries[4]. The box must
    // show the berry that was stored.
    EXPECT_EQ(Gc().rewardImage->sprite, Gc().berries[static_cast<size_t>(reward - '0')]);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalAdsWatched), 1);
    // The totals wait for the reward box to close.
    EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), berries);
    Press("CloseRewardButton");
    EXPECT_FALSE(Gc().rewardPanel->ActiveFlag());
    EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), berries + 1);
}

TEST_F(RewardedAdTest, LeavingWithTheRewardBoxOpenKeepsTheBerryButNotTheTotals)
{
    CrashWithVideoReady();
    const int berries = Prefs().GetInt(keys::kTotalBerries);
    const int rare = Prefs().GetInt(keys::kTotalRareBerries);
    WatchToTheEnd();
    // Called directly instead of through a button, so the journey is left while the box is still
    // open and its closing step is not run.
    Gc().RestartGame();
    game.Frame();
    EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), berries);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalRareBerries), rare);
}

// The game going to the background, or closing, with the reward box still
// open counts the reward berry in the totals: a phone may end the game there.
TEST_F(RewardedAdTest, GoingToTheBackgroundOrClosingWithTheRewardBoxOpenCountsTheBerry)
{
    for (const bool closing : {false, true})
    {
        SCOPED_TRACE(closing ? "closing" : "background");
        CrashWithVideoReady();
        // Read again in each round, since the first round has already raised the totals.
        const int berries = Prefs().GetInt(keys::kTotalBerries);
        const int rare = Prefs().GetInt(keys::kTotalRareBerries);
        WatchToTheEnd();
        ASSERT_TRUE(Gc().rewardPanel->ActiveFlag());
        if (closing)
            game.runtime->Quitting();
        else
            game.runtime->FocusLost();
        EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), berries + 1);
        EXPECT_EQ(Prefs().GetInt(keys::kTotalRareBerries), rare + 1);
        EXPECT_TRUE(Gc().rewardPanel->ActiveFlag()) << "the box waits for the player";
        // Closing the box afterwards counts it once.
        Gc().CloseRewardBox();
        EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), berries + 1);
    }
}

TEST_F(RewardedAdTest, TheBackKeyClosesTheRewardBoxFirstSoTheTotalsKeepUp)
{
    CrashWithVideoReady();
    const int berries = Prefs().GetInt(keys::kTotalBerries);
    const int rare = Prefs().GetInt(keys::kTotalRareBerries);
    WatchToTheEnd();
    // The first press must reach the box alone. If it went through to the home button, the journey
    // would be left with the totals still waiting.
    game.Key("escape");
    EXPECT_FALSE(Gc().rewardPanel->ActiveFlag());
    EXPECT_FALSE(Gc().loadingScreen->ActiveFlag()) << "the home button under the box was pressed";
    EXPECT_EQ(Prefs().GetInt(keys::kTotalBerries), berries + 1);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalRareBerries), rare + 1);
    // With the box closed, back goes home from the results.
    game.Key("escape");
    game.Frame();
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

TEST_F(RewardedAdTest, TheBackKeyOnTheOfferDeclinesIt)
{
    CrashWithVideoReady();
    // Back acts like the skip button here: the offer closes and the results follow, without
    // leaving for the menu.
    game.Key("escape");
    EXPECT_FALSE(Gc().crashedScreen->ActiveFlag());
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
    EXPECT_FALSE(Gc().loadingScreen->ActiveFlag());
}

// A phone's back button on the video is its close control: before the end
// the berry is lost, after it the berry is earned.
TEST_F(RewardedAdTest, TheBackKeyOnTheVideoClosesItAsItsCloseControlDoes)
{
    // One time falls before the end of the video and one after it. The reward box and the skipped
    // notice exclude each other, so both checks hang on the same flag.
    for (const auto& [seconds, rewarded] : {std::pair{2.0f, false}, std::pair{5.2f, true}})
    {
        CrashWithVideoReady();
        Press("WatchAdButton");
        game.RunFor(seconds);
        game.Key("escape");
        game.Frames(2);
        // The video must be gone from the scene, not merely hidden behind the panel.
        EXPECT_EQ(Active().FindByName("AdVideo"), nullptr);
        EXPECT_TRUE(GameOverPanel().ActiveFlag()) << seconds;
        EXPECT_EQ(Gc().rewardPanel->ActiveFlag(), rewarded) << seconds;
        EXPECT_EQ(Gc().adSkippedNotice->ActiveInTree(), !rewarded) << seconds;
        EXPECT_FALSE(Gc().loadingScreen->ActiveFlag()) << "one back key, one step";
    }
}

TEST_F(RewardedAdTest, TheWatchedCountGrowsFromItsStoredValue)
{
    // Stored before the journey opens. Both the preference and the controller's own copy must then
    // reach 6 + 1 = 7.
    Prefs().SetInt(keys::kTotalAdsWatched, 6);
    CrashWithVideoReady();
    WatchToTheEnd();
    EXPECT_EQ(Prefs().GetInt(keys::kTotalAdsWatched), 7);
    EXPECT_EQ(Gc().totalAdsWatched, 7);
}

TEST_F(RewardedAdTest, TheWatchedCountStopsAtTheLargestValue)
{
    // One more watched video would overflow a 32-bit integer, so the count has to stay where it
    // is.
    Prefs().SetInt(keys::kTotalAdsWatched, std::numeric_limits<std::int32_t>::max());
    CrashWithVideoReady();
    WatchToTheEnd();
    EXPECT_EQ(Prefs().GetInt(keys::kTotalAdsWatched), std::numeric_limits<std::int32_t>::max());
}

TEST_F(RewardedAdTest, ASkippedVideoEarnsNothing)
{
    CrashWithVideoReady();
    const std::string before = Prefs().GetString(keys::kSavedInventory);
    Press("WatchAdButton");
    game.RunFor(2.0f);
    Press("AdCloseButton");
    game.Frames(2);
    EXPECT_TRUE(GameLog().Contains("The ad was skipped before reaching the end."));
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
    EXPECT_TRUE(Gc().adSkippedNotice->ActiveInTree()) << "the panel says why there is no berry";
    EXPECT_FALSE(Gc().rewardPanel->ActiveFlag());
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), before);
    // The key must not be created at all; a stored zero would fail here too.
    EXPECT_FALSE(Prefs().HasKey(keys::kTotalAdsWatched));
}

TEST_F(RewardedAdTest, AFailedVideoLogsAnErrorAndEarnsNothing)
{
    // In this mode a video still becomes ready and is offered; it fails when it is shown.
    UseAds(AdMode::Fail);
    CrashWithVideoReady();
    const std::string before = Prefs().GetString(keys::kSavedInventory);
    Press("WatchAdButton");
    // Half a second more than the failing show lasts, so the result has arrived before the checks.
    game.RunFor(AdService::kFailedShowLength + 0.5f);
    bool errorLine = false;
    // Goes through the lines one by one because the level has to be Error as well as the text
    // right.
    for (const LogLine& line : GameLog().Lines())
        errorLine |= line.level == LogLevel::Error && line.text == "The ad failed to be shown.";
    EXPECT_TRUE(errorLine);
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), before);
    EXPECT_FALSE(Prefs().HasKey(keys::kTotalAdsWatched));
}

TEST_F(RewardedAdTest, SkippingTheOfferShowsTheGameOverPanel)
{
    CrashWithVideoReady();
    Press("SkipAdButton");
    EXPECT_FALSE(Gc().crashedScreen->ActiveFlag());
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
}

TEST_F(RewardedAdTest, AVideoThatIsNoLongerReadyIsLoggedAndSkipped)
{
    CrashWithVideoReady();
    // Takes the video away between the offer and the press, so the readiness seen at the crash no
    // longer holds. The player must still get to the results.
    UseAds(AdMode::None);
    Press("WatchAdButton");
    EXPECT_TRUE(GameLog().Contains("Ads not ready for zone 'rewardedVideo'"));
    EXPECT_TRUE(GameOverPanel().ActiveFlag());
}

TEST_F(RewardedAdTest, EveryStartOfTheJourneyInitialisesTheService)
{
    OpenJourney();
    EXPECT_TRUE(ads->IsInitialized());
    // Being initialised does not yet mean a video is ready; that takes some game time, hence the
    // separate checks.
    game.RunFor(2.0f);
    EXPECT_TRUE(ads->IsReady("rewardedVideo"));
    // Two frames are enough to restart but too few to load a video, so a service that was not
    // initialised again would still report one as ready.
    Gc().RestartGame();
    game.Frames(2);
    // A fresh initialisation needs its moment again.
    EXPECT_FALSE(ads->IsReady("rewardedVideo"));
    EXPECT_EQ(ads->Record().gameId, game.runtime->Platform().settings.adGameId);
}

} // namespace
} // namespace moonbrew
