#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace moonbrew::recipes
{

// A recipe code: the codes of the six ingredients in drop order ("1" to "6"
// for a berry, "010" to "014" for a potion), joined.
struct Recipe
{
    std::string_view code;
    int product;
};

// Every recipe the cauldron knows.
extern const std::array<Recipe, 52> kRecipes;

// What a mix that matches no recipe may give, by whether it held a potion.
// The draw reaches entries 0 to 8 only.
extern const std::array<int, 10> kRandomWithPotions;
extern const std::array<int, 10> kRandomWithoutPotions;
inline constexpr int kRandomDrawEnd = 9; // exclusive upper bound of the draw

// The product of a known recipe, if it is one.
std::optional<int> Lookup(std::string_view recipeCode);

// The random table that a code that matches nothing draws from.
const std::array<int, 10>& RandomTableFor(std::string_view recipeCode);

} // namespace moonbrew::recipes
