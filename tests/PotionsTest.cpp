/*
 * Plays a journey in the headless game and checks what drinking a potion changes over time: the
 * controller's action flag, the effect object, the draining holder picture, the dipped music and
 * the saved counters. Each test fills its holders with SetHolder before Fly opens the journey,
 * then calls Drink and steps the game with RunFor or Frame before looking again. Durations are in
 * seconds, so the checks sit just before and just after the moment something should end.
 */
#include "JourneyTestSupport.h"
#include "journey/ButtonFill.h"
#include "journey/Hide2X.h"
#include "journey/effect1.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

class PotionTest : public JourneyTest
{
protected:
    Button& Holder(int n) { return Get<Button>("Holder" + std::to_string(n) + "Button"); }
    ButtonFill& Fill(int n) { return Get<ButtonFill>("Holder" + std::to_string(n) + "Button"); }
    float Picture(int n) { return Get<Image>("Holder" + std::to_string(n) + "Button").FillAmount(); }
    void Drink(int n) { Press("Holder" + std::to_string(n) + "Button"); }
    // Flies with the witch out of harm's way (hazards cannot end the run).
    void Fly()
    {
        OpenJourney();
        FlyUntouchable();
        // The tests never steer, so gravity would pull the witch down during the longer runs.
        WitchBody().SetGravityScale(0.0f);
        // The music's dip is full once the game has run for a second.
        game.RunFor(1.0f);
    }
    bool Flag(int potion)
    {
        GameController& gc = Gc();
        // Ordered by potion number, so Flag(12) reads index 2, greenAction. The potion must be 10
        // to 14, or the index leaves the array.
        const bool flags[] = {gc.blueAction, gc.redAction, gc.greenAction, gc.yellowAction, gc.violetAction};
        return flags[potion - 10];
    }
    float MusicVolume() { return Gc().bgMusic->Get<AudioSource>()->Volume(); }
};

class PotionKindTest : public PotionTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(PotionKindTest, DrinkingSetsItsFlagForItsDurationAndSpendsTheHolder)
{
    const int potion = GetParam();
    SetHolder(2, potion, 3);
    // Starting at 4 tells an increment to 5 apart from a plain write of 1.
    Prefs().SetInt(keys::kTotalDrinks, 4);
    Fly();
    Drink(2);
    // Potion 10 maps to "effect1" and potion 14 to "effect5".
    const std::string effect = "effect" + std::to_string(potion - 9);
    EXPECT_TRUE(Find(effect).ActiveFlag());
    EXPECT_TRUE(Flag(potion));
    EXPECT_EQ(Get<effect1>(effect).duration, 3.0f);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalDrinks), 5);
    // The key arrays count from zero, so holder 2 is index 1. Drinking clears the potion but
    // leaves its saved duration.
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[1]), 0);
    EXPECT_EQ(Prefs().GetInt(keys::kHolderDuration[1]), 3);
    EXPECT_FALSE(Gc().h2active);
    EXPECT_FALSE(Holder(2).Enabled());
    EXPECT_TRUE(Fill(2).consume);
    EXPECT_EQ(MusicVolume(), 0.5f);
    game.RunFor(1.5f);
    // 1.5 of 3 seconds have passed, so half the picture is left; the tolerance of 0.03 allows
    // about 0.09 s of frame rounding.
    EXPECT_NEAR(Picture(2), 0.5f, 0.03f);
    EXPECT_TRUE(Flag(potion));
    game.RunFor(1.6f);
    EXPECT_FALSE(Flag(potion));
    EXPECT_FALSE(Find(effect).ActiveFlag());
    EXPECT_EQ(Picture(2), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Potions, PotionKindTest, ::testing::Values(10, 11, 12, 13, 14));

TEST_F(PotionTest, OnePotionAtATimeTheOtherHolderUnlocksWhenTheDrainEnds)
{
    SetHolder(1, 10, 2);
    SetHolder(3, 11, 2);
    Fly();
    Drink(1);
    EXPECT_FALSE(Holder(3).interactable);
    // At 1.9 of 2 seconds the drain still locks the other holder; the next step reaches 2.2.
    game.RunFor(1.9f);
    EXPECT_FALSE(Holder(3).interactable);
    game.RunFor(0.3f);
    EXPECT_TRUE(Holder(3).interactable);
    EXPECT_FALSE(Holder(1).Enabled());
    Drink(3);
    EXPECT_TRUE(Gc().redAction);
    game.RunFor(3.0f);
    // All drunk: nothing unlocks again.
    EXPECT_FALSE(Holder(1).interactable && Holder(1).Enabled());
    EXPECT_FALSE(Holder(2).interactable);
    EXPECT_FALSE(Holder(3).interactable && Holder(3).Enabled());
}

TEST_F(PotionTest, AnInstantPotionEndsOnTheNextFrame)
{
    SetHolder(1, 13, 0);
    SetHolder(2, 12, 5);
    Fly();
    Drink(1);
    EXPECT_TRUE(Gc().yellowAction);
    game.Frame();
    EXPECT_FALSE(Gc().yellowAction);
    EXPECT_EQ(Picture(1), 0.0f);
    game.Frame();
    EXPECT_TRUE(Holder(2).interactable);
}

TEST_F(PotionTest, MusicComesBackWhenThePotionsSoundEnds)
{
    // Twenty seconds must outlast the sound, so that violetAction still being set shows the music
    // follows the sound and not the effect.
    SetHolder(1, 14, 20);
    Fly();
    Drink(1);
    const float sound = Find("effect5").Get<AudioSource>()->clip.length;
    ASSERT_GT(sound, 0.0f);
    game.RunFor(sound - 0.1f);
    EXPECT_EQ(MusicVolume(), 0.5f);
    game.RunFor(0.2f);
    EXPECT_EQ(MusicVolume(), 1.0f);
    EXPECT_TRUE(Gc().violetAction);
}

TEST_F(PotionTest, AHolderValueThatIsNoPotionDrainsWithoutAnEffect)
{
    // 7 lies outside 10 to 14: no flag is set, yet the holder is emptied and the drink is counted.
    SetHolder(1, 7, 2);
    Fly();
    Drink(1);
    EXPECT_FALSE(Gc().blueAction || Gc().redAction || Gc().greenAction || Gc().yellowAction ||
                 Gc().violetAction);
    EXPECT_TRUE(Fill(1).consume);
    EXPECT_EQ(Prefs().GetInt(keys::kHolder[0]), 0);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalDrinks), 1);
}

TEST_F(PotionTest, DyingDuringAnEffectLocksTheHoldersUntilTheDrainEnds)
{
    SetHolder(1, 11, 2);
    SetHolder(2, 10, 2);
    Fly();
    Drink(1);
    game.RunFor(0.5f);
    Gc().PlayerDead();
    EXPECT_FALSE(Holder(2).interactable);
    EXPECT_TRUE(Gc().redAction);
    // 0.5 + 1.7 = 2.2 seconds, past the two-second drain, which goes on after death.
    game.RunFor(1.7f);
    EXPECT_FALSE(Gc().redAction);
    EXPECT_TRUE(Holder(2).interactable) << "the holder still full unlocks, even on the game-over screen";
    game.RunFor(2.0f);
    EXPECT_EQ(MusicVolume(), 1.0f);
}

TEST_F(PotionTest, YellowPotionShowsTheIndicatorForFiveSecondsAndDoublesUntilItEnds)
{
    SetHolder(1, 13, 8);
    Fly();
    Drink(1);
    game.Frame();
    SceneObject& indicator = *Gc().doubleEnergyImage;
    EXPECT_TRUE(indicator.ActiveFlag());
    // The effect lasts 8 seconds, so here the indicator has gone while doubling goes on.
    game.RunFor(5.1f);
    EXPECT_FALSE(indicator.ActiveFlag());
    EXPECT_TRUE(Gc().yellowAction);
    game.RunFor(3.0f);
    EXPECT_FALSE(Gc().yellowAction);
    EXPECT_FALSE(indicator.Get<Hide2X>()->activated);
    EXPECT_FALSE(indicator.ActiveFlag());
}

TEST_F(PotionTest, ASecondYellowPotionKeepsTheIndicatorUpWithoutAFlicker)
{
    SetHolder(1, 13, 2);
    SetHolder(2, 13, 10);
    Fly();
    Drink(1);
    // The first effect and its holder's drain end; the indicator is still up.
    game.RunFor(2.5f);
    // A press on a locked holder would do nothing and make the rest meaningless, so stop here.
    ASSERT_TRUE(Holder(2).interactable);
    Drink(2);
    SceneObject& indicator = *Gc().doubleEnergyImage;
    // Shown again while showing: up for five more seconds, not off for a frame.
    for (float t = 0.0f; t < 4.8f; t += HeadlessDriver::kFrame)
    {
        // Checked frame by frame, since a check at the end would miss a short gap. The first
        // drink's five seconds run out about 2.5 s into this loop.
        game.Frame();
        ASSERT_TRUE(indicator.ActiveFlag()) << "hidden " << t << " s after the second drink";
    }
    game.RunFor(0.4f);
    EXPECT_FALSE(indicator.ActiveFlag());
    EXPECT_TRUE(Gc().yellowAction);
}

} // namespace
} // namespace moonbrew
