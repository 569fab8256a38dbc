/*
 * Checks what collecting a berry does to a journey: the energy bar, the label and sound, the
 * record of ids, the totals and the end of the flight. Each test opens the journey and taps to
 * start, because a paused game ignores berries, and calls CollectBerry with an id and a chunk's
 * berry slot. The results are then read from the controller and from that chunk.
 */
#include "JourneyTestSupport.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

struct BerryCase
{
    int id;
    bool yellow;
    float before;
    float after;
    const char* label;
    bool good;
};

// WithParamInterface and not TestWithParam, because JourneyTest already brings the googletest base
// class and a second copy of it would be ambiguous.
class BerryEffectTest : public JourneyTest, public ::testing::WithParamInterface<BerryCase>
{
};

TEST_P(BerryEffectTest, BerryChangesTheEnergyAndShowsItsLabelAndSound)
{
    const BerryCase& c = GetParam();
    OpenJourney();
    TapToStart();
    GameController& gc = Gc();
    gc.yellowAction = c.yellow;
    // The bar is set by hand so that the result follows from this berry alone: berry 6 takes 0.5
    // to 0.7, or to 0.9 when yellowAction doubles its refill.
    gc.energyBar->SetFillAmount(c.before);
    SceneObject* slot = Chunk(1).berrySlot;
    gc.CollectBerry(c.id, slot);
    EXPECT_NEAR(Energy(), c.after, 1e-5);
    const ChunkParts parts = Chunk(1);
    EXPECT_TRUE(parts.berryLabelObject->ActiveFlag());
    EXPECT_EQ(parts.berryLabel->text, c.label);
    EXPECT_EQ(parts.berryLabel->color, c.good ? (Color{0, 1, 0, 1}) : (Color{1, 0, 0, 1}));
    const AudioSource& sound = *parts.berryLabelObject->Get<AudioSource>();
    EXPECT_EQ(sound.clip, c.good ? gc.positive : gc.negative);
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_EQ(gc.inventoryJourneyScene, c.good ? std::to_string(c.id) : "");
    EXPECT_EQ(gc.totalBerriesCollected, c.good ? 1 : 0);
    EXPECT_EQ(gc.totalRareBerriesCollected, c.id == 4 || c.id == 5 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Berries, BerryEffectTest,
    ::testing::Values(
        BerryCase{1, false, 0.5f, 0.55f, "+5", true}, BerryCase{2, false, 0.5f, 0.6f, "+10", true},
        // A refill never goes above a full bar.
        BerryCase{3, false, 0.9f, 1.0f, "+15", true}, BerryCase{6, false, 0.5f, 0.7f, "+20", true},
        BerryCase{4, false, 0.2f, 1.0f, "+50", true}, BerryCase{5, true, 0.2f, 1.0f, "+50 x2", true},
        BerryCase{1, true, 0.5f, 0.6f, "+5 x2", true}, BerryCase{6, true, 0.5f, 0.9f, "+20 x2", true},
        BerryCase{7, false, 0.5f, 0.25f, "-25", false},
        // Harmful berries ignore the yellow potion; a drain never goes below 0.
        BerryCase{8, true, 0.3f, 0.0f, "-45", false}, BerryCase{9, true, 0.5f, 0.15f, "-35", false}));

TEST_F(JourneyTest, GoodBerriesAreRecordedInTheOrderCollected)
{
    OpenJourney();
    TapToStart();
    // Berry 7 is harmful and leaves no trace in the record, so four berries give "146" and a total
    // of three. Of these only berry 4 counts as rare.
    for (int id : {1, 4, 6, 7})
        Gc().CollectBerry(id, Chunk(2).berrySlot);
    EXPECT_EQ(Gc().inventoryJourneyScene, "146");
    EXPECT_EQ(Gc().totalBerriesCollected, 3);
    EXPECT_EQ(Gc().totalRareBerriesCollected, 1);
}

TEST_F(JourneyTest, BerriesAreIgnoredWhilePausedOrOutOfRange)
{
    OpenJourney();
    Gc().energyBar->SetFillAmount(0.5f);
    Gc().CollectBerry(2, Chunk(1).berrySlot); // before the tap: paused
    TapToStart();
    Gc().energyBar->SetFillAmount(0.5f);
    // Valid ids run from 1 to 9, so 0 and 10 lie just outside at either end.
    for (int id : {0, 10, -1})
        Gc().CollectBerry(id, Chunk(1).berrySlot);
    EXPECT_NEAR(Energy(), 0.5f, 1e-6);
    EXPECT_FALSE(Chunk(1).berryLabelObject->ActiveFlag());
    EXPECT_EQ(Gc().inventoryJourneyScene, "");
    EXPECT_EQ(Gc().totalBerriesCollected, 0);
}

TEST_F(JourneyTest, HarmfulBerryFlashesTheScreenRedForOneOrTwoFrames)
{
    OpenJourney();
    TapToStart();
    Gc().CollectBerry(8, Chunk(1).berrySlot);
    EXPECT_EQ(Gc().redAlertBG->color, (Color{1, 0, 0, 0.5f}));
    // The colour is read again only after two frames, since the flash may last one or two.
    game.Frame();
    game.Frame();
    EXPECT_EQ(Gc().redAlertBG->color, (Color{1, 0, 0, 0}));
}

TEST_F(JourneyTest, HarmfulBerryThatEmptiesTheBarEndsTheFlightNextFrame)
{
    OpenJourney();
    TapToStart();
    Gc().energyBar->SetFillAmount(0.3f);
    Gc().CollectBerry(8, Chunk(1).berrySlot);
    // The drain of 0.45 from 0.3 empties the bar at once, but the flight is ended by the next
    // frame and not inside CollectBerry.
    EXPECT_FALSE(Gc().gamePaused);
    game.Frame();
    EXPECT_TRUE(Gc().gamePaused);
    EXPECT_EQ(Witch().Get<Animator>()->CurrentState(), "witchDie");
}

} // namespace
} // namespace moonbrew
