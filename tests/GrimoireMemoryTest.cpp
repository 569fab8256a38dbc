/*
 * Checks how the book's memory turns into text and back, first on bare strings, then on a full
 * round trip through a test runtime's preference store.
 */
#include <gtest/gtest.h>

#include "TestRuntime.h"
#include "state/GrimoireMemory.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

using Strings = std::vector<std::string>;

TEST(GrimoireMemoryTest, RecipeListDropsEmptyAndDamagedEntries)
{
    EXPECT_EQ(DecodeRecipeList(""), Strings{});
    EXPECT_EQ(DecodeRecipeList("111114,444555"), (Strings{"111114", "444555"}));
    // Empty pieces and "x12" are dropped, but "01122222" keeps its leading zero, which it would
    // lose if read as a number.
    EXPECT_EQ(DecodeRecipeList(",,01122222,x12,"), (Strings{"01122222"}));
    EXPECT_EQ(EncodeRecipeList({"111114", "01122222"}), "111114,01122222");
}

TEST(GrimoireMemoryTest, HintsAndBerriesReadStrangeCharactersAsNothing)
{
    // Position matters: the x reads as 0 in its own slot, so the 3 stays third, and the two
    // missing places become 0.
    EXPECT_EQ(DecodeHintCounts("1x3"), (std::array<int, 5>{1, 0, 3, 0, 0}));
    EXPECT_EQ(EncodeHintCounts({0, 6, 2, 0, 1}), "06201");
    // A 2 counts as false, not as any nonzero flag.
    EXPECT_EQ(DecodeBerryFlags("1021"), (std::array<bool, 6>{true, false, false, true, false, false}));
    EXPECT_EQ(EncodeBerryFlags({true, false, false, false, false, true}), "100001");
}

TEST(GrimoireMemoryTest, StoreWithoutTheKeysIsAnEmptyBookAndAStoredOneReadsBack)
{
    test::TestRuntime game;
    PreferenceStore& prefs = *game.prefs;
    // This load must come before the store below, while the keys are still absent.
    const GrimoireMemory empty = LoadGrimoireMemory(prefs);
    EXPECT_TRUE(empty.recipes.empty());
    EXPECT_EQ(empty.hints, (std::array<int, 5>{}));
    EXPECT_EQ(empty.berries, (std::array<bool, 6>{}));
    EXPECT_EQ(empty.potions, (std::array<bool, 5>{}));
    EXPECT_EQ(empty.brews, 0);

    GrimoireMemory memory;
    memory.recipes = {"554421", "111111"};
    memory.hints = {1, 2, 0, 0, 6};
    memory.berries = {false, true, false, false, true, false};
    memory.potions = {false, false, true, false, true};
    memory.brews = 12;
    StoreGrimoireMemory(prefs, memory);
    const GrimoireMemory back = LoadGrimoireMemory(prefs);
    EXPECT_EQ(back.recipes, memory.recipes);
    EXPECT_EQ(back.hints, memory.hints);
    EXPECT_EQ(back.berries, memory.berries);
    EXPECT_EQ(back.potions, memory.potions);
    EXPECT_EQ(back.brews, 12);
    // The raw text is checked too, because matching mistakes in writing and reading would cancel
    // out in the round trip.
    EXPECT_EQ(prefs.GetString(keys::kGrimoireHints), "12006");
    EXPECT_EQ(prefs.GetString(keys::kGrimoirePotions), "00101");
}

} // namespace
} // namespace moonbrew
