#include <sstream>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "lab/Cauldron2.h"
#include "lab/GameControllerCraftingScene2.h"
#include "lab/Grimoire.h"
#include "lab/GrimoireNotes.h"
#include "lab/ItemData.h"
#include "lab/ItemManager2.h"
#include "platform/Animator.h"
#include "platform/HeadlessDriver.h"
#include "platform/PreferenceStore.h"
#include "shell/SceneTable.h"
#include "state/GrimoireMemory.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

using Strings = std::vector<std::string>;

// What one row of the open page shows: the sprite of each revealed
// ingredient, "?" for a slot not yet revealed.
Strings RowShows(SceneObject& row)
{
    Strings shown;
    for (SceneObject* slot : row.Children())
    {
        if (!slot->ActiveFlag())
            continue;
        const SceneObject& picture = *slot->Child(0);
        shown.push_back(picture.ActiveFlag() ? picture.Get<Image>()->sprite.name : "?");
    }
    return shown;
}

// The lab with its book, as a player meets them.
class GrimoireTest : public test::GameTest
{
protected:
    void OpenLab(const std::string& stock)
    {
        Prefs().SetString(keys::kSavedInventory, stock);
        Start(scenes::kLab);
    }
    // Brews the codes as if they had been dropped, through the cauldron's own
    // end of boiling, and throws the product away.
    void BrewCodes(const Strings& codes)
    {
        Gc().ingredients = codes;
        Gc().numberOfIngredients = 6;
        Get<Cauldron2>("Cauldron").StopFire();
        game.Frame();
        Drive("press ThrowButton\nframes 1\n");
    }
    void BrewTimes(const Strings& codes, int times)
    {
        for (int i = 0; i < times; ++i)
            BrewCodes(codes);
    }
    // Opens the book and turns to the page of `itemId` with the arrow key.
    void OpenBookAt(int itemId)
    {
        Drive("press BookButton\nframes 20\n");
        for (size_t turns = 0; turns < Grimoire::kPageItems.size(); ++turns)
        {
            if (Grimoire::kPageItems[static_cast<size_t>(Book().currentPage)] == itemId)
                break;
            Drive("key right\n");
        }
        ASSERT_EQ(Grimoire::kPageItems[static_cast<size_t>(Book().currentPage)], itemId);
        Drive("frames 12\n");
    }
    void CloseBook() { Drive("press CloseGrimoireButton\nframes 12\n"); }

    GameControllerCraftingScene2& Gc() { return Get<GameControllerCraftingScene2>("LabController"); }
    Grimoire& Book() { return Get<Grimoire>("Grimoire"); }
    const ItemData& Data(int itemId) { return *Gc().itemMan->PickItemFromList(itemId)->Get<ItemData>(); }
    std::string Text(std::string_view label) { return Get<Label>(label).text; }
    bool RowShown(int row) { return Find("RecipeRow" + std::to_string(row)).ActiveFlag(); }
    Strings Row(int row) { return RowShows(Find("RecipeRow" + std::to_string(row))); }
    bool Silhouetted() { return Find("GrimoireQuestion").ActiveFlag(); }
};

TEST_F(GrimoireTest, TableRecipeBrewIsListedOnItsProductsPageNewestFirst)
{
    OpenLab("1111114");
    // Dropped, boiled and brewed as a player does: five berries 1, then a berry 4.
    Drive("down Item1\nmove Cauldron\nup\nframes 1\n"
          "down Item1\nmove Cauldron\nup\nframes 1\n"
          "down Item1\nmove Cauldron\nup\nframes 1\n"
          "down Item1\nmove Cauldron\nup\nframes 1\n"
          "down Item1\nmove Cauldron\nup\nframes 1\n"
          "down Item4\nmove Cauldron\nup\nframes 1\n"
          "press BoilButton\nseconds 3.2\npress TakeButton\nframes 1\n");
    ASSERT_EQ(Gc().productFoundID, 10);
    BrewCodes({"4", "4", "4", "5", "5", "5"});
    BrewCodes({"1", "1", "1", "1", "1", "4"}); // brewed again: back to the top

    OpenBookAt(10);
    EXPECT_FALSE(Silhouetted());
    EXPECT_EQ(Text("GrimoireItemName"), Data(10).itemName);
    EXPECT_EQ(Text("GrimoireBenefit"), Data(10).itemBenefit);
    EXPECT_EQ(Text("GrimoireDuration"), "Lasts " + std::to_string(Data(10).itemDuration) + " sec");
    EXPECT_EQ(Text("GrimoireListHeading"), "Recipes you brewed");
    EXPECT_EQ(Row(1), (Strings{"berry_1", "berry_1", "berry_1", "berry_1", "berry_1", "berry_4"}));
    EXPECT_EQ(Row(2), (Strings{"berry_4", "berry_4", "berry_4", "berry_5", "berry_5", "berry_5"}));
    EXPECT_FALSE(RowShown(3));
    EXPECT_EQ(Get<Image>("GrimoirePicture").sprite.name, "potion_blue");

    // A potion recipe shows its potions as pictures too, on its own page.
    CloseBook();
    BrewCodes({"011", "2", "2", "2", "2", "2"});
    OpenBookAt(13);
    EXPECT_EQ(Row(1), (Strings{"potion_red", "berry_2", "berry_2", "berry_2", "berry_2", "berry_2"}));
    EXPECT_FALSE(RowShown(2));
}

TEST_F(GrimoireTest, AFullPageSaysHowManyOlderRecipesDidNotFit)
{
    Prefs().SetString(keys::kGrimoireRecipes, "111114,444555,141111,114111,111411,111141,411111,111111");
    Prefs().SetString(keys::kPotionString, "10000");
    OpenLab("");
    OpenBookAt(10);
    EXPECT_EQ(Row(1), (Strings{"berry_1", "berry_1", "berry_1", "berry_1", "berry_1", "berry_4"}));
    EXPECT_TRUE(RowShown(5));
    EXPECT_EQ(Text("GrimoireMoreNote"), "and 2 older recipes");
}

TEST_F(GrimoireTest, RandomBrewIsNoRecipe)
{
    OpenLab("");
    BrewCodes({"2", "1", "1", "1", "1", "1"});
    const int product = Gc().productFoundID;
    EXPECT_EQ(Prefs().GetString(keys::kGrimoireRecipes), "");

    // The berry it gave counts as found, with nothing written under it.
    OpenBookAt(product);
    EXPECT_FALSE(Silhouetted());
    EXPECT_FALSE(RowShown(1));
    EXPECT_EQ(Text("GrimoireListNote").rfind("None yet", 0), 0u);
}

TEST_F(GrimoireTest, EveryFifthBrewRevealsTheNextIngredientOfTheLeastHintedPotion)
{
    OpenLab("");
    BrewTimes({"6", "6", "6", "6", "6", "6"}, 4);
    OpenBookAt(10);
    EXPECT_TRUE(Silhouetted());
    EXPECT_EQ(Text("GrimoireListHeading"), "Hints");
    EXPECT_EQ(Row(1), (Strings{"?", "?", "?", "?", "?", "?"}));
    EXPECT_NE(Text("GrimoireListNote").find("Next in 1 brew."), std::string::npos);
    CloseBook();

    EXPECT_EQ(Get<Animator>("BookButton").CurrentState(), "still");
    BrewCodes({"6", "6", "6", "6", "6", "6"});
    EXPECT_EQ(Get<Animator>("BookButton").CurrentState(), "attention"); // news in the book
    OpenBookAt(10);
    // The shortest blue recipe is three berries 4, then three berries 5.
    EXPECT_EQ(Row(1), (Strings{"berry_4", "?", "?", "?", "?", "?"}));
    EXPECT_NE(Text("GrimoireListNote").find("Next in 5 brews."), std::string::npos);
    EXPECT_EQ(Get<Animator>("BookButton").CurrentState(), "still");
    Drive("key right\nframes 12\n");
    EXPECT_EQ(Row(1), (Strings{"?", "?", "?", "?", "?", "?"}));
    CloseBook();

    // The next hint goes to the red potion, whose first ingredient is a potion.
    BrewTimes({"6", "6", "6", "6", "6", "6"}, 5);
    OpenBookAt(11);
    EXPECT_EQ(Row(1), (Strings{"potion_blue", "?", "?", "?", "?", "?"}));
    EXPECT_EQ(Prefs().GetString(keys::kGrimoireHints), "11000");
}

TEST_F(GrimoireTest, DiscoveredPotionsGetNoHints)
{
    Prefs().SetString(keys::kPotionString, "10100");
    OpenLab("");
    BrewTimes({"6", "6", "6", "6", "6", "6"}, 10);
    EXPECT_EQ(Prefs().GetString(keys::kGrimoireHints), "01010");

    OpenBookAt(12);
    EXPECT_FALSE(Silhouetted());
    EXPECT_FALSE(RowShown(1)); // found by chance, no recipe written yet
}

// A potion the player holds, or has held, without having brewed it (bought in the shop, say): its page tells
// what it is and what it does, and still hints at its recipe.
struct HeldPotionCase
{
    const char* name;
    const char* stock;
    int holder1;                 // the potion in holder 1, 0 for none
    const char* grimoirePotions; // null: no key yet
};

class HeldPotionTest : public GrimoireTest, public ::testing::WithParamInterface<HeldPotionCase>
{
};

TEST_P(HeldPotionTest, ItsPageTellsWhatItIsAndHintsAtItsRecipe)
{
    const HeldPotionCase& c = GetParam();
    Prefs().SetInt(keys::kHolder[0], c.holder1);
    if (c.grimoirePotions)
        Prefs().SetString(keys::kGrimoirePotions, c.grimoirePotions);
    OpenLab(c.stock);
    OpenBookAt(12);
    EXPECT_FALSE(Silhouetted());
    EXPECT_EQ(Text("GrimoireItemName"), Data(12).itemName);
    EXPECT_EQ(Text("GrimoireBenefit"), Data(12).itemBenefit);
    EXPECT_EQ(Text("GrimoireDuration"), "Lasts " + std::to_string(Data(12).itemDuration) + " sec");
    EXPECT_EQ(Get<Image>("GrimoirePicture").sprite.name, "potion_green");
    EXPECT_EQ(Text("GrimoireListHeading"), "Hints");
    EXPECT_EQ(Row(1), (Strings{"?", "?", "?", "?", "?", "?"}));
    EXPECT_EQ(Prefs().GetString(keys::kGrimoirePotions), "00100");
    // The alchemist's count is of potions brewed: holding one is not brewing it.
    EXPECT_FALSE(Prefs().HasKey(keys::kPotionString));

    // A kind never held stays unknown.
    Drive("key right\nframes 12\n");
    EXPECT_TRUE(Silhouetted());
    EXPECT_EQ(Text("GrimoireItemName"), "Unknown potion");
}

INSTANTIATE_TEST_SUITE_P(Cases, HeldPotionTest,
                         ::testing::Values(HeldPotionCase{"InTheStock", "012", 0, nullptr},
                                           HeldPotionCase{"InAHolder", "", 12, nullptr},
                                           HeldPotionCase{"HeldOnAnEarlierVisit", "", 0, "00100"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RevealCase
{
    const char* name;
    const char* potionString;
    const char* hintsBefore;
    int revealed; // the potion that gets the hint, 0 for none
    const char* hintsAfter;
};

class RevealHintTest : public test::GameTest, public ::testing::WithParamInterface<RevealCase>
{
};

TEST_P(RevealHintTest, PicksTheUndiscoveredPotionWithTheFewestRevealed)
{
    const RevealCase& c = GetParam();
    Prefs().SetString(keys::kPotionString, c.potionString);
    GrimoireMemory memory;
    memory.hints = DecodeHintCounts(c.hintsBefore);
    EXPECT_EQ(grimoire::RevealHint(memory, Prefs()), c.revealed);
    EXPECT_EQ(EncodeHintCounts(memory.hints), c.hintsAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RevealHintTest,
    ::testing::Values(RevealCase{"FirstPotionFirst", "00000", "00000", 10, "10000"},
                      RevealCase{"FewestRevealedNext", "00000", "11011", 12, "11111"},
                      RevealCase{"DiscoveredAreSkipped", "11000", "00111", 12, "00211"},
                      RevealCase{"FullyRevealedAreSkipped", "00000", "62666", 11, "63666"},
                      RevealCase{"NoneWhenAllAreRevealed", "00000", "66666", 0, "66666"},
                      RevealCase{"NoneWhenAllAreDiscovered", "11111", "00000", 0, "00000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GrimoireTest, HintRecipesAreTheShortestOfEachPotion)
{
    EXPECT_EQ(grimoire::HintRecipe(10), "444555");
    EXPECT_EQ(grimoire::HintRecipe(11), "01046666");
    EXPECT_EQ(grimoire::HintRecipe(12), "0105511011");
    EXPECT_EQ(grimoire::HintRecipe(13), "554421");
    EXPECT_EQ(grimoire::HintRecipe(14), "01001101201345");
    EXPECT_EQ(grimoire::HintRecipe(3), "");
}

// A player from before the book: no key of it in the store.
TEST_F(GrimoireTest, OldStoreOpensABookOfWhatTheDiscoveryStringSays)
{
    Prefs().SetString(keys::kPotionString, "01001");
    OpenLab("33");
    Drive("press BookButton\nframes 20\n");
    EXPECT_TRUE(Find("GrimoireBox").ActiveFlag());
    EXPECT_EQ(Text("GrimoirePageNumber"), "1 / 11");
    EXPECT_TRUE(Silhouetted()); // berry 1 was never in the stock
    EXPECT_EQ(Text("GrimoireItemName"), "Unknown berry");

    std::vector<bool> found;
    for (int page = 1; page < 11; ++page)
    {
        Drive("key right\n");
        found.push_back(!Silhouetted());
    }
    // Berry 3 lies in the stock; potions 11 and 14 are in the discovery string.
    EXPECT_EQ(found, (std::vector<bool>{false, true, false, false, false, false, true, false, false, true}));
    EXPECT_EQ(Text("GrimoireItemName"), Data(14).itemName);
    EXPECT_FALSE(RowShown(1));
}

TEST_F(GrimoireTest, PagesTurnBySwipeKeysAndButtonsWithinTheBook)
{
    OpenLab("");
    Drive("press BookButton\nframes 20\n");
    EXPECT_FALSE(Find("PreviousPageButton").ActiveFlag());
    Drive("key left\nframes 1\n");
    EXPECT_EQ(Book().currentPage, 0);

    Drive("press NextPageButton\nframes 1\n");
    EXPECT_EQ(Book().currentPage, 1);
    Drive("key right\nframes 1\n");
    EXPECT_EQ(Book().currentPage, 2);
    // A swipe to the left brings the next page, to the right the one before.
    Drive("down 800 400\nmove 700 410\nmove 560 420\nup\nframes 1\n");
    EXPECT_EQ(Book().currentPage, 3);
    Drive("down 500 400\nmove 700 400\nup\nframes 1\n");
    EXPECT_EQ(Book().currentPage, 2);
    Drive("down 500 400\nmove 530 400\nup\nframes 1\n"); // too short to be a swipe
    EXPECT_EQ(Book().currentPage, 2);
    Drive("press PreviousPageButton\nframes 1\n");
    EXPECT_EQ(Book().currentPage, 1);
    EXPECT_EQ(Text("GrimoirePageNumber"), "2 / 11");

    for (int i = 0; i < 12; ++i)
        Drive("key right\n");
    EXPECT_EQ(Book().currentPage, 10);
    EXPECT_FALSE(Find("NextPageButton").ActiveFlag());
}

TEST_F(GrimoireTest, BackKeyClosesTheBookBeforeItLeavesTheLab)
{
    OpenLab("");
    Drive("press BookButton\nframes 20\n");
    EXPECT_TRUE(Find("GrimoireBox").ActiveFlag());
    Drive("key escape\nframes 3\n");
    EXPECT_TRUE(Find("GrimoireBox").ActiveFlag()); // still closing
    Drive("frames 10\n");
    EXPECT_FALSE(Find("GrimoireBox").ActiveFlag());
    EXPECT_EQ(ActiveIndex(), scenes::kLab);

    // Opened again, it shows the page it was left at.
    Drive("press BookButton\nframes 2\nkey right\nframes 2\n"
          "press CloseGrimoireButton\nframes 12\npress BookButton\nframes 20\n");
    EXPECT_EQ(Book().currentPage, 1);
    Drive("press CloseGrimoireButton\nframes 12\nkey escape\nframes 5\n");
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

} // namespace
} // namespace moonbrew
