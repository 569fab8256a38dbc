/*
 * Sets the values of the three potion holders, opens the journey scene and checks which holder
 * buttons unlock and which picture each one shows. A test calls SetHolder before OpenJourney for
 * the scene to take up the values, and TapToStart before it expects an unlocked button. Values 10
 * to 14 are potions, and zero or less is an empty holder.
 */
#include "JourneyTestSupport.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

class HolderTest : public JourneyTest
{
protected:
    // The button and its picture sit on the same object, so both helpers look up the same name,
    // such as "Holder2Button".
    Button& Holder(int n) { return Get<Button>("Holder" + std::to_string(n) + "Button"); }
    Image& Picture(int n) { return Get<Image>("Holder" + std::to_string(n) + "Button"); }
};

TEST_F(HolderTest, APlayerWhoNeverOpenedTheLabHasThreeLockedHolders)
{
    OpenJourney();
    TapToStart();
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(Holder(n).interactable) << n;
    EXPECT_FALSE(Gc().h1active || Gc().h2active || Gc().h3active);
}

TEST_F(HolderTest, FullHoldersShowTheirPotionAndUnlockAtTheTap)
{
    SetHolder(1, 12, 20);
    SetHolder(2, 0, 0);
    SetHolder(3, 14, 20);
    OpenJourney();
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(Holder(n).interactable) << "before the tap, holder " << n;
    // The picture's number is the value minus 9: 12 shows potion3 and 14 shows potion5.
    EXPECT_EQ(Picture(1).sprite, Gc().potion3);
    EXPECT_EQ(Picture(3).sprite, Gc().potion5);
    TapToStart();
    EXPECT_TRUE(Holder(1).interactable);
    EXPECT_FALSE(Holder(2).interactable);
    EXPECT_TRUE(Holder(3).interactable);
}

TEST_F(HolderTest, EachPotionShowsItsOwnPicture)
{
    for (int potion = 10; potion <= 14; ++potion)
    {
        SetHolder(2, potion, 5);
        OpenJourney();
        // Read again after each opening, so the sprites come from the scene now running.
        const std::vector<Sprite> pictures = {Gc().potion1, Gc().potion2, Gc().potion3, Gc().potion4,
                                              Gc().potion5};
        EXPECT_EQ(Picture(2).sprite, pictures[static_cast<size_t>(potion - 10)]);
    }
}

TEST_F(HolderTest, AValueThatIsNoPotionCountsAsFullWithTheScenesPicture)
{
    OpenJourney();
    // A copy, so it can still be compared once the scene has been opened anew.
    const Sprite scenePicture = Picture(1).sprite;
    SetHolder(1, 7, 5);
    OpenJourney();
    EXPECT_EQ(Picture(1).sprite, scenePicture);
    EXPECT_TRUE(Gc().h1active);
    TapToStart();
    EXPECT_TRUE(Holder(1).interactable);
}

// A negative holder value (an odd save) holds nothing: drinking it could never
// empty it, and every run would count a drink for it. It stays locked.
TEST_F(HolderTest, ANegativeValueCountsAsEmpty)
{
    SetHolder(1, -7, 5);
    OpenJourney();
    EXPECT_FALSE(Gc().h1active);
    TapToStart();
    EXPECT_FALSE(Holder(1).interactable);
    // The press must not count a drink, so the total's key is never created.
    Press("Holder1Button");
    EXPECT_FALSE(Prefs().HasKey(keys::kTotalDrinks));
}

TEST_F(HolderTest, EnableUnlocksOnlyHoldersStillActiveAndDisableLocksAll)
{
    for (int n = 1; n <= 3; ++n)
        SetHolder(n, 10 + n, 5);
    OpenJourney();
    TapToStart();
    // Cleared by hand while the holder's value stays 11: EnablePotionUsage goes by the flag, so
    // holder 1 must stay locked.
    Gc().h1active = false;
    Gc().DisablePotionUsage();
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(Holder(n).interactable);
    Gc().EnablePotionUsage();
    EXPECT_FALSE(Holder(1).interactable);
    EXPECT_TRUE(Holder(2).interactable);
    EXPECT_TRUE(Holder(3).interactable);
}

} // namespace
} // namespace moonbrew
