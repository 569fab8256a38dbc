#include "JourneyTestSupport.h"
#include "journey/ButtonFill.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

class PauseTest : public JourneyTest
{
protected:
    // A run in the air, with a blue potion working, clear of every hazard.
    void FlyWithAPotion()
    {
        SetHolder(1, 10, 4);
        OpenJourney();
        FlyUntouchable();
        game.RunFor(0.3f);
        Press("Holder1Button");
        game.RunFor(1.0f);
    }
    SceneObject& Panel() { return *Gc().pausePanel; }

    // The run's results as the saved game holds them.
    struct Stored
    {
        std::string inventory;
        int berries, rareBerries, distance, plays;
        float best;

        bool operator==(const Stored&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Stored& s)
        {
            return out << "\"" << s.inventory << "\" " << s.berries << " " << s.rareBerries << " "
                       << s.distance << " " << s.plays << " " << s.best;
        }
    };
    Stored Results()
    {
        return {Prefs().GetString(keys::kSavedInventory), Prefs().GetInt(keys::kTotalBerries),
                Prefs().GetInt(keys::kTotalRareBerries),  Prefs().GetInt(keys::kTotalDistance),
                Prefs().GetInt(keys::kTotalPlays),        Prefs().GetFloat(keys::kBestScore)};
    }

    // What moves or counts down in a run.
    struct Snapshot
    {
        Vec3 witch;
        Vec2 velocity;
        Vec3 chunk;
        float energy;
        float speed;
        float holderFill;
        float tempScore;

        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Now()
    {
        return {Witch().WorldPosition(),
                WitchBody().Velocity(),
                ChunkObject(1).WorldPosition(),
                Energy(),
                Gc().movementSpeed,
                Get<Image>("Holder1Button").FillAmount(),
                Gc().tempScore};
    }
};

TEST_F(PauseTest, ThePauseStopsTheWholeRunAndResumeGoesOnWhereItLeftOff)
{
    FlyWithAPotion();
    Press("PauseButton");
    ASSERT_TRUE(Panel().ActiveFlag());
    const Snapshot before = Now();
    game.RunFor(10.0f);
    EXPECT_TRUE(Now() == before) << "something moved or counted down behind the pause panel";
    EXPECT_TRUE(Gc().blueAction) << "the potion's time does not run out while paused";

    Press("ResumeButton");
    EXPECT_FALSE(Panel().ActiveFlag());
    game.RunFor(0.5f);
    EXPECT_LT(ChunkObject(1).WorldPosition().x, before.chunk.x);
    EXPECT_LT(Get<Image>("Holder1Button").FillAmount(), before.holderFill);
    EXPECT_TRUE(Gc().blueAction);
    // Four seconds of potion: one before the pause, half a second since.
    game.RunFor(2.3f);
    EXPECT_TRUE(Gc().blueAction);
    game.RunFor(0.4f);
    EXPECT_FALSE(Gc().blueAction);
}

TEST_F(PauseTest, TapsWhilePausedDoNotLiftTheWitch)
{
    FlyWithAPotion();
    Press("PauseButton");
    EXPECT_FALSE(Player().flyWitch) << "the press on the pause control is not a tap";
    const Vec2 velocity = WitchBody().Velocity();
    game.Tap({640, 650});
    game.Frames(3);
    EXPECT_FALSE(Player().flyWitch);
    EXPECT_EQ(WitchBody().Velocity(), velocity);
}

TEST_F(PauseTest, TheBackKeyPausesInFlightAndResumesFromThePanel)
{
    FlyWithAPotion();
    game.Key("escape");
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_TRUE(Active().Held());
    game.Key("escape");
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Active().Held());
    EXPECT_FALSE(Gc().loadingScreen->ActiveFlag());
}

// A gamepad's start button: it starts a run that waits for its first tap,
// pauses in flight, and where neither can be pressed it is back, so a second
// press resumes.
TEST_F(PauseTest, TheStartButtonStartsPausesInFlightAndAgainResumes)
{
    OpenJourney();
    game.Key("pause");
    EXPECT_FALSE(Panel().ActiveFlag()) << "before the first tap there is nothing to pause";
    EXPECT_FALSE(Gc().gamePaused) << "the start button starts the run";
    EXPECT_EQ(ActiveIndex(), scenes::kJourney);
    game.RunFor(0.3f);
    game.Key("pause");
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_TRUE(Active().Held());
    game.Key("pause");
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Active().Held());
}

TEST_F(PauseTest, LosingFocusDuringARunLeavesItWaitingPaused)
{
    OpenJourney();
    // Before the first tap nothing runs: there is nothing to pause.
    game.runtime->FocusLost();
    game.Frame();
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Find("PauseButton").ActiveFlag());

    TapToStart();
    game.Frame();
    EXPECT_TRUE(Find("PauseButton").ActiveFlag());
    ASSERT_TRUE(Gc().bgMusic->ActiveInTree());
    game.runtime->FocusLost();
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_TRUE(Active().Held());
    // A run left in the background is silent, and its music comes back with it.
    game.RunFor(1.0f);
    EXPECT_FALSE(Gc().bgMusic->ActiveInTree());
    Press("ResumeButton");
    game.Frame();
    EXPECT_TRUE(Gc().bgMusic->ActiveInTree());
}

// A phone may end a game in the background without a word: going there in
// the middle of a run keeps what it has caught and flown so far, and the run
// that goes on afterwards counts each berry, metre and flight once.
TEST_F(PauseTest, GoingToTheBackgroundKeepsTheRunSoFarAndItsEndCountsNothingTwice)
{
    Prefs().SetString(keys::kSavedInventory, "3");
    Prefs().SetInt(keys::kTotalBerries, 10);
    Prefs().SetInt(keys::kTotalDistance, 100);
    Prefs().SetFloat(keys::kBestScore, 10.0f);
    FlyWithAPotion();
    for (const char* chunk : {"bg1", "bg2"})
        Gc().GetNext(chunk);
    Gc().CollectBerry(6, Chunk(1).berrySlot);
    Gc().CollectBerry(4, Chunk(1).berrySlot);
    game.runtime->FocusLost();
    // What a game ended now would keep.
    EXPECT_EQ(Results(), (Stored{"364", 12, 1, 120, 1, 20.0f}));
    EXPECT_TRUE(Gc().playerTransform->ActiveFlag()) << "the run itself waits, paused";

    // Back, on, and a second stay in the background.
    Press("ResumeButton");
    Gc().GetNext("bg3");
    Gc().CollectBerry(1, Chunk(2).berrySlot);
    game.runtime->FocusLost();
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "3641");
    EXPECT_EQ(Prefs().GetInt(keys::kTotalDistance), 130);
    Press("ResumeButton");
    Gc().CollectBerry(2, Chunk(2).berrySlot);
    Gc().PlayerDead();

    EXPECT_EQ(Results(), (Stored{"36412", 14, 1, 130, 1, 30.0f}));
    EXPECT_TRUE(Find("NewBestBanner").ActiveFlag()) << "a best kept on the way is still this run's new best";
    EXPECT_EQ(Get<Label>("BerriesCaughtText").text, "4 berries caught");
}

TEST_F(PauseTest, AfterTheCrashThereIsNoPause)
{
    OpenJourney();
    TapToStart();
    Gc().PlayerDead();
    game.Frame();
    EXPECT_FALSE(Find("PauseButton").ActiveFlag());
    game.runtime->FocusLost();
    Gc().PauseGame();
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Active().Held());
}

// Leaving by Home ends the run there: it keeps what it caught and flew, as
// a crash would, without the screens that follow a crash.
TEST_F(PauseTest, HomeFromThePauseKeepsWhatTheRunCaughtAndFlew)
{
    Prefs().SetString(keys::kSavedInventory, "11");
    Prefs().SetInt(keys::kTotalBerries, 10);
    Prefs().SetInt(keys::kTotalRareBerries, 2);
    Prefs().SetInt(keys::kTotalDistance, 100);
    Prefs().SetInt(keys::kTotalPlays, 3);
    Prefs().SetFloat(keys::kBestScore, 20.0f);
    FlyWithAPotion();
    for (const char* chunk : {"bg1", "bg2", "bg3"})
        Gc().GetNext(chunk);
    Gc().CollectBerry(2, Chunk(1).berrySlot);
    Gc().CollectBerry(5, Chunk(1).berrySlot);
    Gc().CollectBerry(8, Chunk(1).berrySlot);
    Press("PauseButton");
    game.runtime->Loader().loadFrames = 5;
    Press("PauseHomeButton");
    EXPECT_FALSE(Gc().gameOver->Object().ActiveFlag());
    EXPECT_FALSE(Gc().crashedScreen->ActiveFlag());
    game.Frames(10);
    ASSERT_EQ(ActiveIndex(), scenes::kMenu);

    EXPECT_EQ(Results(), (Stored{"1125", 12, 3, 130, 4, 30.0f}));
    EXPECT_FALSE(Prefs().HasKey(keys::kTotalAdsWatched)) << "no video is offered on the way out";
    EXPECT_FALSE(game.device.Played("new_best")) << "the results are not shown, nor celebrated";
}

// Closing the game in the middle of a run, paused or in flight, ends the run
// as the way home from the pause does: what it caught and flew is kept.
TEST_F(PauseTest, QuittingTheGameDuringARunKeepsWhatItCaughtAndFlew)
{
    for (const bool paused : {true, false})
    {
        SCOPED_TRACE(paused ? "paused" : "in flight");
        Prefs().DeleteAll();
        Prefs().SetString(keys::kSavedInventory, "3");
        FlyWithAPotion();
        for (const char* chunk : {"bg1", "bg2"})
            Gc().GetNext(chunk);
        Gc().CollectBerry(6, Chunk(1).berrySlot);
        Gc().CollectBerry(4, Chunk(1).berrySlot);
        if (paused)
            Press("PauseButton");
        game.runtime->Quitting();

        EXPECT_EQ(Results(), (Stored{"364", 2, 1, 20, 1, 20.0f}));
        EXPECT_FALSE(Gc().gameOver->Object().ActiveFlag()) << "the results are not shown on the way out";
        // Once: a second word of the end stores nothing more.
        game.runtime->Quitting();
        EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "364");
        EXPECT_EQ(Prefs().GetInt(keys::kTotalPlays), 1);
    }
}

// A run that has not begun, or that has already ended, has nothing more to
// store when the game closes.
TEST_F(PauseTest, QuittingBeforeTheFirstTapOrAfterTheCrashStoresNothingMore)
{
    OpenJourney();
    game.runtime->Quitting();
    EXPECT_FALSE(Prefs().HasKey(keys::kTotalPlays));
    EXPECT_FALSE(Prefs().HasKey(keys::kSavedInventory));

    OpenJourney();
    FlyUntouchable();
    Gc().CollectBerry(2, Chunk(1).berrySlot);
    Gc().PlayerDead();
    ASSERT_EQ(Prefs().GetString(keys::kSavedInventory), "2");
    game.runtime->Quitting();
    EXPECT_EQ(Prefs().GetString(keys::kSavedInventory), "2");
    EXPECT_EQ(Prefs().GetInt(keys::kTotalPlays), 1);
}

// A tap in the very frame that the pause key opens the panel was aimed at
// the run, not at the panel the player had not seen yet: it does not resume.
TEST_F(PauseTest, ATapInTheFrameThePauseOpensDoesNotPressThePanel)
{
    OpenJourney();
    FlyUntouchable();
    game.RunFor(1.0f);
    Press("PauseButton");
    const Vec2 resume = ScreenPoint(Find("ResumeButton"));
    Press("ResumeButton");
    ASSERT_FALSE(Panel().ActiveFlag());
    for (const char* key : {"pause", "escape"})
    {
        SCOPED_TRACE(key);
        game.runtime->PlayerInput().Queue({InputEvent::Kind::Key, {}, key});
        game.Queue(InputEvent::Kind::PointerDown, resume);
        game.Frame();
        game.Queue(InputEvent::Kind::PointerUp, resume);
        game.Frames(3);
        EXPECT_TRUE(Panel().ActiveFlag());
        EXPECT_TRUE(Active().Held());
        // The next tap on Resume is one.
        game.Tap(resume);
        EXPECT_FALSE(Panel().ActiveFlag());
    }
}

// Before the first tap the run has not begun: the way home stores nothing.
TEST_F(PauseTest, BeforeTheFirstTapBackAndTheHomeControlOpenTheMenu)
{
    for (const bool byBackKey : {true, false})
    {
        OpenJourney();
        ASSERT_TRUE(Find("WaitingHomeButton").ActiveInTree());
        if (byBackKey)
            game.Key("escape");
        else
            Press("WaitingHomeButton");
        game.Frames(3);
        EXPECT_EQ(ActiveIndex(), scenes::kMenu) << (byBackKey ? "back key" : "home control");
        EXPECT_FALSE(Prefs().HasKey(keys::kTotalPlays));
        EXPECT_FALSE(Prefs().HasKey(keys::kSavedInventory));
    }
}

TEST_F(PauseTest, TheHomeControlGoesWithTheFirstTap)
{
    OpenJourney();
    TapToStart();
    game.Frame();
    EXPECT_FALSE(Find("WaitingHomeButton").ActiveInTree());
    EXPECT_TRUE(Find("PauseButton").ActiveInTree());
    // Back in flight pauses, as before.
    game.Key("escape");
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_EQ(ActiveIndex(), scenes::kJourney);
}

} // namespace
} // namespace moonbrew
