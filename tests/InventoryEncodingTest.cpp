/*
 * Checks the text forms in which the inventory and the discovered potions are saved. An inventory
 * is a run of codes without separators: items 1 to 6 take one digit, and potions 10 to 14 take a
 * "0" and two more characters. Discovery is a string of five places, one for each potion kind,
 * into which each visit's flags are merged. The tests on stored values use a TestRuntime for its
 * preference store; the others call plain functions on strings and lists.
 */
#include <gtest/gtest.h>

#include <limits>

#include "TestRuntime.h"
#include "state/Discovery.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

struct DecodeCase
{
    const char* text;
    std::vector<int> items;
};

class DecodeInventoryTest : public ::testing::TestWithParam<DecodeCase>
{
};

// "12010" reads as 1, 2 and then 010, which is potion 10. In "0999" the first three characters
// make potion 14, because the last of them is outside 0..3, and the remaining 9 is skipped.
TEST_P(DecodeInventoryTest, DecodesItemCodesInOrder)
{
    EXPECT_EQ(DecodeInventory(GetParam().text), GetParam().items) << "text: " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Inventory, DecodeInventoryTest,
                         ::testing::Values(DecodeCase{"", {}}, DecodeCase{"12010", {1, 2, 10}},
                                           // The middle character is not examined; a third character
                                           // outside 0..3 makes potion 14.
                                           DecodeCase{"0141", {14, 1}}, DecodeCase{"0999", {14}},
                                           DecodeCase{"013012011010", {13, 12, 11, 10}},
                                           // A lone 0, or 0 and one more character, ends the decoding.
                                           DecodeCase{"110", {1, 1}}, DecodeCase{"1101", {1, 1}},
                                           DecodeCase{"5512013", {5, 5, 1, 2, 13}},
                                           // Characters outside 0..6 are skipped.
                                           DecodeCase{"7a8 9-6", {6}},
                                           DecodeCase{"123456", {1, 2, 3, 4, 5, 6}}));

TEST(InventoryEncodingTest, ReEncodesListInOrder)
{
    // Each item adds its code in turn: "3", then "012", then "6".
    EXPECT_EQ(EncodeInventory({3, 12, 6}), "30126");
    EXPECT_EQ(EncodeInventory({}), "");
    EXPECT_EQ(EncodeInventory({10, 11, 12, 13, 14, 1}), "0100110120130141");
    // Any int is written whole: 9 or less as its decimal form (sign and all),
    // above 9 behind a "0".
    EXPECT_EQ(EncodeInventory({0, -7, 123, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}),
              "0-7012302147483647-2147483648");
    EXPECT_EQ(ItemCode(std::numeric_limits<int>::max()), "02147483647");
    EXPECT_EQ(ItemCode(std::numeric_limits<int>::min()), "-2147483648");
    EXPECT_EQ(ItemCode(13), "013");
}

TEST(InventoryEncodingTest, EncodingThenDecodingGivesTheSameItems)
{
    // Holds each item from 1 to 6 and each potion from 10 to 14 once, the values that survive the
    // round trip. Others need not: 0 and -7 encode as "0-7", which decodes as the single potion
    // 14.
    const std::vector<int> items{1, 14, 2, 10, 6, 5, 11, 4, 13, 12, 3};
    EXPECT_EQ(DecodeInventory(EncodeInventory(items)), items);
}

TEST(InventoryEncodingTest, AppendCreatesOrExtendsTheSavedString)
{
    test::TestRuntime rt;
    // Appending nothing still creates the key, so a saved but empty inventory differs from one
    // never saved.
    AppendToSavedInventory(*rt.prefs, "");
    ASSERT_TRUE(rt.prefs->HasKey(keys::kSavedInventory));
    EXPECT_EQ(rt.prefs->GetString(keys::kSavedInventory), "");
    AppendToSavedInventory(*rt.prefs, "225");
    AppendToSavedInventory(*rt.prefs, "013");
    EXPECT_EQ(rt.prefs->GetString(keys::kSavedInventory), "225013");
}

struct MergeCase
{
    // No value means that nothing was ever stored, which merges like five undiscovered places.
    std::optional<std::string> stored;
    PotionFlags flags;
    const char* merged;
};

class PotionDiscoveryTest : public ::testing::TestWithParam<MergeCase>
{
};

// A place in the result is 1 if either the stored string or the visit's flag marks it, so merging
// can add a kind but never remove one.
TEST_P(PotionDiscoveryTest, MergesVisitFlagsIntoStoredString)
{
    EXPECT_EQ(MergePotionDiscovery(GetParam().stored, GetParam().flags), GetParam().merged);
}

INSTANTIATE_TEST_SUITE_P(
    Discovery, PotionDiscoveryTest,
    ::testing::Values(MergeCase{std::string("10000"), {0, 0, 1, 0, 0}, "10100"},
                      MergeCase{std::nullopt, {0, 0, 1, 0, 0}, "00100"},
                      // A kind once marked stays marked.
                      MergeCase{std::string("11111"), {0, 0, 0, 0, 0}, "11111"},
                      MergeCase{std::string("10100"), {1, 0, 0, 0, 0}, "10100"},
                      // A damaged, short value counts its missing places as undiscovered.
                      MergeCase{std::string(""), {0, 1, 0, 0, 0}, "01000"},
                      MergeCase{std::string("1"), {0, 0, 0, 0, 1}, "10001"}));

TEST(PotionDiscoveryTest, CountsDiscoveredKinds)
{
    EXPECT_EQ(CountDiscovered("10100"), 2);
    EXPECT_EQ(CountDiscovered(""), 0);
    EXPECT_EQ(CountDiscovered("11111"), 5);
    test::TestRuntime rt;
    EXPECT_EQ(CountDiscovered(*rt.prefs), 0);
    // The first call finds no key and stores "00100"; the second merges into that and gives
    // "10100", not "10000".
    StorePotionDiscovery(*rt.prefs, {0, 0, 1, 0, 0});
    StorePotionDiscovery(*rt.prefs, {1, 0, 0, 0, 0});
    EXPECT_EQ(rt.prefs->GetString(keys::kPotionString), "10100");
    EXPECT_EQ(CountDiscovered(*rt.prefs), 2);
}

} // namespace
} // namespace moonbrew
