#pragma once

#include <string_view>
#include <vector>

#include "state/GrimoireMemory.h"

namespace moonbrew
{

class PreferenceStore;

// What the lab writes into its grimoire, and the rule by which the book
// hints at potions not yet brewed.
namespace grimoire
{

// Every fifth brew reveals one more ingredient of a hint recipe.
inline constexpr int kBrewsPerHint = 5;

// The recipe a potion's hints reveal: its shortest in the table (the first
// of the shortest), for potions 10 to 14; empty for anything else.
std::string_view HintRecipe(int potionId);

// The item ids of a recipe code's ingredients, in drop order.
std::vector<int> Ingredients(std::string_view recipeCode);

// The table recipes that give `itemId`, newest first.
std::vector<std::string_view> RecipesFor(const GrimoireMemory& memory, int itemId);

// One more hint, if a potion still wants one: of the undiscovered potions
// whose hint recipe is not yet all shown, the one with the fewest revealed
// (the lowest id among equals) gets its next ingredient. Gives that potion,
// or 0 when none wants a hint.
int RevealHint(GrimoireMemory& memory, const PreferenceStore& prefs);

// A brew has given `product` from `recipeCode`: a table recipe is written on
// its product's page, a berry product counts as seen, and every fifth brew
// reveals a hint. The discovery string must already include this brew.
void NoteBrew(PreferenceStore& prefs, std::string_view recipeCode, int product);

// An item lies in the lab's stock or in a holder: a berry or a potion counts
// as seen from now on, and its page shows what it is.
void NoteHeld(PreferenceStore& prefs, int itemId);

} // namespace grimoire

} // namespace moonbrew
