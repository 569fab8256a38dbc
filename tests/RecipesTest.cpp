/*
 * Checks recipes::Lookup and the random tables against a book written out by hand here, so that a
 * slip in the real table shows up as a difference. Codes in the book must give their product,
 * close variants must give nothing, and an unknown code must lead to the right table for the
 * random draw.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "lab/Recipes.h"

namespace moonbrew
{
namespace
{

struct Row
{
    int product;
    std::vector<std::string> codes;
};

// The recipe book as a player learns it, product by product.
const std::vector<Row> kBook = {
    {2, {"111111"}},
    {3, {"222222", "111112"}},
    {6, {"333333", "222223"}},
    {5, {"444444", "444445"}},
    {4, {"555555", "555554"}},
    {1, {"666666", "666661"}},
    {10,
     {"444555", "555444", "454545", "545454", "445544", "554455", "111114", "141111", "114111", "111411",
      "111141", "411111", "511111", "151111", "115111", "111511", "111151", "111115"}},
    {11,
     {"01046666", "46666010", "66664010", "01066664", "01066466", "66466010", "0100104666", "0100106444"}},
    {12, {"0105511011", "01001101301445", "01001101301454", "45010011013014", "54010011013014"}},
    {13, {"0105422010", "554421", "445521", "01015522", "01122222", "22222011"}},
    {14, {"01001101201345", "45010011012013", "54010011012013", "01001101201354"}},
};

TEST(RecipesTest, EveryCodeOfTheBookGivesItsProduct)
{
    std::set<std::string> all;
    for (const Row& row : kBook)
        for (const std::string& code : row.codes)
        {
            EXPECT_EQ(recipes::Lookup(code), row.product) << code;
            all.insert(code);
        }
    // The set drops repeats, so 52 means that no code is listed twice. An equal size for kRecipes
    // then shows that the table holds nothing beyond the book.
    EXPECT_EQ(all.size(), 52u);
    EXPECT_EQ(recipes::kRecipes.size(), all.size());
}

TEST(RecipesTest, OrderMattersAndNearMissesAreUnknown)
{
    // 111112 is in the book, while 211111 has the same digits in another order. 11111 and 1111111
    // are 111111 with one digit too few and one too many.
    for (const char* code :
         {"211111", "444545", "0100106446", "11111", "1111111", "", "01122221", "22222010"})
        EXPECT_FALSE(recipes::Lookup(code).has_value()) << code;
}

struct RandomCase
{
    const char* code;
    std::vector<int> reachable; // entries 0 to 8, in table order
};

TEST(RecipesTest, UnknownMixesDrawFromTheTableOfTheirKind)
{
    // The first two codes expect one table and the last two another; the two differ only at
    // entries 0, 1 and 8.
    const std::vector<RandomCase> cases = {
        {"211111", {1, 2, 3, 6, 1, 2, 3, 6, 1}},
        {"444545", {1, 2, 3, 6, 1, 2, 3, 6, 1}},
        {"01011111", {10, 11, 3, 6, 1, 2, 3, 6, 10}},
        {"014014014014014014", {10, 11, 3, 6, 1, 2, 3, 6, 10}},
    };
    EXPECT_EQ(recipes::kRandomDrawEnd, 9); // entry 9 is never drawn
    for (const RandomCase& c : cases)
    {
        const auto& table = recipes::RandomTableFor(c.code);
        const std::vector<int> drawn(table.begin(), table.begin() + recipes::kRandomDrawEnd);
        EXPECT_EQ(drawn, c.reachable) << c.code;
    }
}

} // namespace
} // namespace moonbrew
