/*
 * Drives the real journey scene through the headless runtime and checks how the controller moves
 * speed, energy, distance, music and the effects from frame to frame. A test stores the saved
 * values it needs, opens the journey, which runs its first frame paused, then usually taps to
 * start and advances by frames or seconds. Saved values go in before the opening because the scene
 * start reads them. Several tests write the controller's public fields directly, such as an effect
 * flag or the bar's fill, and look at the result after the next frame. Where a collision or a fall
 * would spoil a timing, the witch is switched off or loses her gravity.
 */
#include "JourneyTestSupport.h"
#include "journey/Hide2X.h"
#include "platform/Clock.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

TEST_F(JourneyTest, SceneOpensPausedWithTheStripLaidEndToEnd)
{
    // The four stored totals differ from one another, so a total read from the wrong key shows up.
    // The ads total is left unstored and has to come out as 0.
    Prefs().SetInt(keys::kTotalBerries, 40);
    Prefs().SetInt(keys::kTotalDistance, 900);
    Prefs().SetInt(keys::kTotalRareBerries, 3);
    Prefs().SetInt(keys::kTotalPlays, 12);
    OpenJourney();
    GameController& gc = Gc();
    EXPECT_TRUE(gc.gamePaused);
    EXPECT_FLOAT_EQ(gc.movementSpeed, 1.8f);
    EXPECT_FLOAT_EQ(gc.tempScore, 0.1f);
    EXPECT_EQ(gc.score, 0.0f);
    EXPECT_EQ(DistanceText(), "Distance : 0 m");
    EXPECT_EQ(Energy(), 1.0f);
    EXPECT_EQ(gc.totalBerriesCollected, 40);
    EXPECT_EQ(gc.totalDistanceTravelled, 900);
    EXPECT_EQ(gc.totalRareBerriesCollected, 3);
    EXPECT_EQ(gc.totalPlays, 12);
    EXPECT_EQ(gc.totalAdsWatched, 0);
    EXPECT_TRUE(gc.tapToStart->Object().ActiveFlag());
    EXPECT_FALSE(gc.lowEnergyWarning->Object().ActiveFlag());
    EXPECT_FALSE(gc.gameOver->Object().ActiveFlag());
    EXPECT_FALSE(gc.loadingScreen->ActiveFlag());
    // This overlay is active from the start; only its alpha of 0 keeps it unseen.
    EXPECT_EQ(gc.redAlertBG->color, (Color{1, 0, 0, 0}));
    // Each chunk must begin where the one before it ends, so the loop starts at 1: chunk 0 has no
    // predecessor to line up with.
    for (int i = 1; i < 4; ++i)
    {
        const Vec3 anchor = Chunk(i - 1).endAnchor->WorldPosition();
        const Vec3 at = ChunkObject(i).WorldPosition();
        EXPECT_NEAR(at.x, anchor.x, 1e-4) << "chunk " << i;
        EXPECT_NEAR(at.y, anchor.y, 1e-4) << "chunk " << i;
    }
    // The first chunk is bare, which gives the player a stretch without a tree; the next one
    // already carries a tree.
    EXPECT_EQ(Chunk(0).berryImage->sprite, gc.nullBerry);
    EXPECT_EQ(Chunk(0).treeImage->sprite, gc.nullTree);
    EXPECT_NE(Chunk(1).treeImage->sprite, gc.nullTree);
    // The best score is created when the journey first opens.
    ASSERT_TRUE(Prefs().HasKey(keys::kBestScore));
    EXPECT_EQ(Prefs().GetFloat(keys::kBestScore), 0.0f);
}

// Counterpart of the 0 written on a first opening: a score already in the store has to reach the
// controller unchanged.
TEST_F(JourneyTest, BestScoreIsReadWhenStored)
{
    Prefs().SetFloat(keys::kBestScore, 250.0f);
    OpenJourney();
    EXPECT_EQ(Gc().bestScore, 250.0f);
}

// Positions are compared exactly, because a paused frame must add nothing at all, not merely
// little. Her gravity of 0 is what keeps the witch from falling during the wait.
TEST_F(JourneyTest, BeforeTheTapNothingMoves)
{
    OpenJourney();
    const Vec3 chunk = ChunkObject(1).WorldPosition();
    const Vec3 witch = Witch().WorldPosition();
    game.RunFor(3.0f);
    EXPECT_EQ(ChunkObject(1).WorldPosition(), chunk);
    EXPECT_EQ(Witch().WorldPosition(), witch);
    EXPECT_EQ(WitchBody().GravityScale(), 0.0f);
    EXPECT_EQ(Energy(), 1.0f);
    EXPECT_EQ(DistanceText(), "Distance : 0 m");
    EXPECT_FALSE(Gc().bgMusic->ActiveFlag());
}

TEST_F(JourneyTest, TheTapStartsTheFlight)
{
    Prefs().SetInt(keys::kTotalPlays, 4);
    OpenJourney();
    TapToStart();
    GameController& gc = Gc();
    EXPECT_FALSE(gc.gamePaused);
    EXPECT_FALSE(gc.tapToStart->Object().ActiveFlag());
    EXPECT_EQ(gc.totalPlays, 5);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalPlays), 4); // saved when the run ends
    EXPECT_EQ(WitchBody().GravityScale(), 1.0f);
    // The music object is switched on by a frame of the flight, so it is checked only after one
    // more frame.
    game.Frame();
    EXPECT_TRUE(gc.bgMusic->ActiveFlag());
    const float x = ChunkObject(1).WorldPosition().x;
    game.RunFor(1.0f);
    // At a starting speed of 1.8 the strip covers about 1.8 units in this second; 1.7 leaves room
    // for a frame more or less.
    EXPECT_LT(ChunkObject(1).WorldPosition().x, x - 1.7f);
}

TEST_F(JourneyTest, WithTheMusicSwitchedOffTheRunPlaysNoMusicButItsSounds)
{
    Prefs().SetInt(keys::kGameMusic, 0);
    SetHolder(1, 10, 2);
    OpenJourney();
    TapToStart();
    WitchBody().SetGravityScale(0.0f); // in the air, clear of every hazard
    game.RunFor(1.0f);
    Press("Holder1Button");
    game.RunFor(1.0f);
    EXPECT_FALSE(Gc().bgMusic->ActiveFlag());
    EXPECT_FALSE(game.device.Played("music_run"));
    // The potion's sound shows that audio was working, so the missing music is due to the switch
    // alone.
    EXPECT_TRUE(game.device.Played("potion_blue"));
}

// The flight keeps the switch it read until the store changes: every change
// made while it flies, also a wipe of the store, is heard in the next frame.
TEST_F(JourneyTest, TheRunsMusicFollowsTheSwitchWrittenDuringTheFlight)
{
    OpenJourney();
    TapToStart();
    WitchBody().SetGravityScale(0.0f); // in the air, clear of every hazard
    game.Frame();
    ASSERT_TRUE(Gc().bgMusic->ActiveFlag());
    Prefs().SetInt(keys::kGameMusic, 0);
    game.Frame();
    EXPECT_FALSE(Gc().bgMusic->ActiveFlag());
    // A change of any key may make the flight look at the switch again; it must then find the
    // stored 0, not fall back to playing.
    Prefs().SetInt(keys::kGameHints, 1); // another key: the switch stays off
    game.Frame();
    EXPECT_FALSE(Gc().bgMusic->ActiveFlag());
    Prefs().DeleteAll(); // absent again: music plays
    game.Frame();
    EXPECT_TRUE(Gc().bgMusic->ActiveFlag());
    // One frame with the switch off comes first, so that the 1 has to bring the music back rather
    // than find it still running.
    Prefs().SetInt(keys::kGameMusic, 0);
    game.Frame();
    Prefs().SetInt(keys::kGameMusic, 1);
    game.Frame();
    EXPECT_TRUE(Gc().bgMusic->ActiveFlag());
}

// The checks fence in two moments: the bar turns red between 38 and 39.5 seconds, and it is empty
// between 42.4 and 43.4. The final speed follows from 1.8 plus 0.1 per second: after 43 seconds
// that is 6.1.
TEST_F(JourneyTest, AFullBarEmptiesAboutFortyThreeSecondsAfterTheTap)
{
    OpenJourney();
    FlyWithoutWitch();
    game.RunFor(38.0f);
    EXPECT_FALSE(Gc().gamePaused);
    EXPECT_EQ(Gc().energyBar->color, kWhite);
    game.RunFor(1.5f);
    EXPECT_EQ(Gc().energyBar->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(Gc().lowEnergyWarning->Object().ActiveFlag());
    game.RunFor(2.9f);
    EXPECT_FALSE(Gc().gamePaused) << "energy " << Energy();
    game.RunFor(1.0f);
    EXPECT_TRUE(Gc().gamePaused);
    EXPECT_EQ(Energy(), 0.0f);
    EXPECT_FALSE(Gc().lowEnergyWarning->Object().ActiveFlag());
    EXPECT_NEAR(Gc().movementSpeed, 6.1f, 0.1f);
}

TEST_F(JourneyTest, EarlyLabelCountsFramesUntilTheSpeedReachesTwo)
{
    OpenJourney();
    FlyWithoutWitch();
    // The tap took two frames; the flight began in the second.
    const int flown = 1;
    // The label is read after 89 and after 91 flown frames, one on each side of the change to 1 m,
    // so rounding in frame 90 cannot upset the test.
    game.Frames(89 - flown);
    EXPECT_EQ(DistanceText(), "Distance : 0 m");
    game.Frames(2);
    EXPECT_EQ(DistanceText(), "Distance : 1 m");
    // Growing by 0.1 per second, the speed passes 2 about two seconds into the flight. This wait
    // carries the run beyond that point, after which tempScore must stand still.
    game.RunFor(1.5f);
    EXPECT_EQ(DistanceText(), "Distance : 1 m");
    EXPECT_GT(Gc().movementSpeed, 2.0f);
    const float before = Gc().tempScore;
    game.Frames(30);
    EXPECT_EQ(Gc().tempScore, before);
}

// The energy is the level wanted after the frame under test; red is expected of both the bar's
// colour and the warning.
struct EnergyStateCase
{
    float energy;
    bool red;
};

class JourneyEnergyStateTest : public JourneyTest, public ::testing::WithParamInterface<EnergyStateCase>
{
};

TEST_P(JourneyEnergyStateTest, BarTurnsRedAtOneTenth)
{
    OpenJourney();
    TapToStart();
    Witch().SetActive(false);
    Gc().movementSpeed = 20.0f; // no growth; drain 0.034 per second
    // The frame drains the bar before the check, so that one frame's drain is added beforehand and
    // the bar lands on the wanted level.
    Gc().energyBar->SetFillAmount(GetParam().energy + 0.034f * HeadlessDriver::kFrame);
    game.Frame();
    EXPECT_NEAR(Energy(), GetParam().energy, 1e-5);
    EXPECT_EQ(Gc().energyBar->color == (Color{1, 0, 0, 1}), GetParam().red) << GetParam().energy;
    EXPECT_EQ(Gc().lowEnergyWarning->Object().ActiveFlag(), GetParam().red);
}

// The middle two values lie 0.0005 to either side of 0.1, far more than the 0.00001 allowed for
// the energy reached.
INSTANTIATE_TEST_SUITE_P(Journey, JourneyEnergyStateTest,
                         ::testing::Values(EnergyStateCase{0.5f, false}, EnergyStateCase{0.1005f, false},
                                           EnergyStateCase{0.0995f, true}, EnergyStateCase{0.02f, true}));

TEST_F(JourneyTest, RunningOutOfEnergyPausesAndPlaysTheDeathOnce)
{
    OpenJourney();
    TapToStart();
    Gc().energyBar->SetFillAmount(0.0f);
    game.Frame();
    EXPECT_TRUE(Gc().gamePaused);
    EXPECT_TRUE(Gc().playedNo);
    Animator& animator = *Witch().Get<Animator>();
    EXPECT_EQ(animator.CurrentState(), "witchDie");
    EXPECT_TRUE(Witch().Get<AudioSource>()->IsPlaying());
    game.Frames(10);
    // Every paused frame takes the drag off her fall (the start's glide too).
    EXPECT_EQ(WitchBody().LinearDrag(), 0.0f);
    const float played = animator.StateTime();
    // A refill while exhausted raises the bar but the run stays paused, and
    // the death is not played again when it falls back to 0.
    Gc().energyBar->SetFillAmount(0.5f);
    game.Frame();
    Gc().energyBar->SetFillAmount(0.0f);
    game.Frame();
    EXPECT_TRUE(Gc().gamePaused);
    // A second playing would restart the state's time near 0, below the value reached after ten
    // frames, so a larger time proves that the first one went on.
    EXPECT_GT(animator.StateTime(), played);
}

TEST_F(JourneyTest, RedEffectHoldsTheSpeedAtTwo)
{
    OpenJourney();
    FlyWithoutWitch();
    game.RunFor(20.0f);
    ASSERT_GT(Gc().movementSpeed, 3.0f);
    Gc().redAction = true;
    const float energy = Energy();
    game.Frames(60);
    // The speed is cut to 2 before the frame's growth is added, so what remains visible is 2 plus
    // one frame's growth. Twenty seconds of flight had taken it to about 3.8.
    EXPECT_NEAR(Gc().movementSpeed, 2.0f + 0.1f * HeadlessDriver::kFrame, 1e-4);
    EXPECT_NEAR(Energy(), energy - 0.024f, 1e-3);
    Gc().redAction = false;
    // Growth resumes from 2 when the effect ends; the earlier speed does not return.
    game.RunFor(1.0f);
    EXPECT_NEAR(Gc().movementSpeed, 2.1f, 0.01f);
}

TEST_F(JourneyTest, BlueEffectRefillsFasterThanAnyDrain)
{
    OpenJourney();
    FlyWithoutWitch();
    Gc().blueAction = true;
    game.Frames(10);
    // The refill is clamped at 1 before the frame's drain is taken.
    EXPECT_NEAR(Energy(), 1.0f - 0.01f * HeadlessDriver::kFrame, 1e-5);
    // Starting at 0.3 keeps the bar clear of the clamp. In one second the refill gives 0.044 and
    // the drain takes 0.034, so 0.31 is expected.
    Gc().energyBar->SetFillAmount(0.3f);
    Gc().movementSpeed = 14.0f;
    game.RunFor(1.0f);
    EXPECT_NEAR(Energy(), 0.3f + 0.044f - 0.034f, 1e-3);
}

TEST_F(JourneyTest, GreenSweepDisarmsAllTwelveHazardsOnce)
{
    OpenJourney();
    TapToStart();
    // The sweep may change tags but not switch hazards on or off, so the flags are noted first and
    // compared later in the same order of chunks and hazards.
    std::vector<bool> activeBefore;
    for (int c = 0; c < 4; ++c)
        for (SceneObject* h : Chunk(c).hazards)
            activeBefore.push_back(h->ActiveFlag());
    Gc().greenAction = true;
    game.Frame();
    EXPECT_EQ(Gc().greenActionCount, 1);
    size_t i = 0;
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ(Chunk(c).treeImage->color, (Color{1, 1, 1, 0.75f}));
        for (SceneObject* h : Chunk(c).hazards)
        {
            EXPECT_EQ(h->tag, "notdanger");
            EXPECT_EQ(h->ActiveFlag(), activeBefore[i++]);
        }
    }
    // One hazard is armed again by hand while the green flag is still set. It has to stay armed,
    // since a second sweep would disarm it and raise the count to 2.
    Chunk(2).hazards[0]->tag = "danger";
    game.Frame();
    EXPECT_EQ(Gc().greenActionCount, 1);
    EXPECT_EQ(Chunk(2).hazards[0]->tag, "danger");
}

TEST_F(JourneyTest, YellowEffectShowsTheIndicatorUntilItHidesItself)
{
    OpenJourney();
    TapToStart();
    SceneObject& indicator = *Gc().doubleEnergyImage;
    EXPECT_FALSE(indicator.ActiveFlag());
    Gc().yellowAction = true;
    game.Frame();
    EXPECT_TRUE(indicator.ActiveFlag());
    EXPECT_TRUE(indicator.Get<Hide2X>()->activated);
    game.RunFor(5.1f);
    EXPECT_FALSE(indicator.ActiveFlag());
    // The effect outlives its indicator. With the flag still true, the controller must not show
    // the picture again each frame.
    EXPECT_TRUE(Gc().yellowAction);
}

} // namespace
} // namespace moonbrew
