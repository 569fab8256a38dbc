#include "lab/Recipes.h"

namespace moonbrew::recipes
{

const std::array<Recipe, 52> kRecipes = {{
    // Six berries of a kind turn 1 into 2, 2 into 3, 3 into 6, 6 into 1, and 4
    // and 5 into each other.
    {"111111", 2},
    {"222222", 3},
    {"111112", 3},
    {"333333", 6},
    {"222223", 6},
    {"444444", 5},
    {"444445", 5},
    {"555555", 4},
    {"555554", 4},
    {"666666", 1},
    {"666661", 1},
    // Blue potion: the two rare berries, or one rare berry among berries 1.
    {"444555", 10},
    {"555444", 10},
    {"454545", 10},
    {"545454", 10},
    {"445544", 10},
    {"554455", 10},
    {"111114", 10},
    {"141111", 10},
    {"114111", 10},
    {"111411", 10},
    {"111141", 10},
    {"411111", 10},
    {"511111", 10},
    {"151111", 10},
    {"115111", 10},
    {"111511", 10},
    {"111151", 10},
    {"111115", 10},
    // Red potion.
    {"01046666", 11},
    {"46666010", 11},
    {"66664010", 11},
    {"01066664", 11},
    {"01066466", 11},
    {"66466010", 11},
    {"0100104666", 11},
    {"0100106444", 11},
    // Green potion.
    {"0105511011", 12},
    {"01001101301445", 12},
    {"01001101301454", 12},
    {"45010011013014", 12},
    {"54010011013014", 12},
    // Yellow potion.
    {"0105422010", 13},
    {"554421", 13},
    {"445521", 13},
    {"01015522", 13},
    {"01122222", 13},
    {"22222011", 13},
    // Violet potion.
    {"01001101201345", 14},
    {"45010011012013", 14},
    {"54010011012013", 14},
    {"01001101201354", 14},
}};

const std::array<int, 10> kRandomWithPotions = {10, 11, 3, 6, 1, 2, 3, 6, 10, 11};
const std::array<int, 10> kRandomWithoutPotions = {1, 2, 3, 6, 1, 2, 3, 6, 1, 2};

std::optional<int> Lookup(std::string_view recipeCode)
{
    for (const Recipe& r : kRecipes)
        if (r.code == recipeCode)
            return r.product;
    return std::nullopt;
}

const std::array<int, 10>& RandomTableFor(std::string_view recipeCode)
{
    return recipeCode.find('0') != std::string_view::npos ? kRandomWithPotions : kRandomWithoutPotions;
}

} // namespace moonbrew::recipes
