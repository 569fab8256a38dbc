/*
 * Records brews and held items in the preference store and picks out the recipes and hints that
 * the grimoire's pages show. NoteBrew loads the whole memory, changes that copy, lets RevealHint
 * change it too, and stores it once at the end. NoteHeld goes straight to one flag string instead,
 * since it runs far more often.
 */
#include "lab/GrimoireNotes.h"

#include <algorithm>

#include "lab/Recipes.h"
#include "platform/PreferenceStore.h"
#include "state/Discovery.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"

namespace moonbrew::grimoire
{

std::string_view HintRecipe(int potionId)
{
    std::string_view shortest;
    if (!items::IsPotionKind(potionId))
        return shortest;
    for (const recipes::Recipe& r : recipes::kRecipes)
        if (r.product == potionId && (shortest.empty() || r.code.size() < shortest.size()))
            shortest = r.code;
    return shortest;
}

std::vector<int> Ingredients(std::string_view recipeCode)
{
    // A recipe code is the ingredients' item codes in a row, as in the
    // inventory string.
    return DecodeInventory(recipeCode);
}

// The views point into the strings of `memory.recipes`, so they last only while that memory lives
// and its list is unchanged.
std::vector<std::string_view> RecipesFor(const GrimoireMemory& memory, int itemId)
{
    std::vector<std::string_view> found;
    for (const std::string& code : memory.recipes)
        if (recipes::Lookup(code) == itemId)
            found.push_back(code);
    return found;
}

int RevealHint(GrimoireMemory& memory, const PreferenceStore& prefs)
{
    int chosen = 0;
    for (int potion = items::kFirstPotion; potion <= items::kLastPotion; ++potion)
    {
        const auto k = static_cast<size_t>(potion - items::kFirstPotion);
        const auto length = static_cast<int>(Ingredients(HintRecipe(potion)).size());
        if (IsDiscovered(prefs, potion) || memory.hints[k] >= length)
            continue;
        // The strict comparison leaves ties with the lower id: with 2, 1 and 1 hints for potions
        // 10, 11 and 12, potion 11 replaces 10 and 12 does not replace 11.
        if (chosen == 0 || memory.hints[k] < memory.hints[static_cast<size_t>(chosen - items::kFirstPotion)])
            chosen = potion;
    }
    if (chosen != 0)
        ++memory.hints[static_cast<size_t>(chosen - items::kFirstPotion)];
    return chosen;
}

void NoteBrew(PreferenceStore& prefs, std::string_view recipeCode, int product)
{
    GrimoireMemory memory = LoadGrimoireMemory(prefs);
    // A code outside the table is not listed, but its brew still counts towards the next hint.
    if (recipes::Lookup(recipeCode))
    {
        // Brewed again, a recipe moves to the top of its page.
        std::erase(memory.recipes, std::string(recipeCode));
        memory.recipes.insert(memory.recipes.begin(), std::string(recipeCode));
    }
    if (items::IsBerry(product) && product >= 1 && product <= items::kBerryKinds)
        memory.berries[static_cast<size_t>(product - 1)] = true;
    ++memory.brews;
    // Discovery is read from `prefs`, not from `memory`, which is why the caller must have saved
    // this brew's product first.
    if (memory.brews % kBrewsPerHint == 0)
        RevealHint(memory, prefs);
    StoreGrimoireMemory(prefs, memory);
}

void NoteHeld(PreferenceStore& prefs, int itemId)
{
    const bool berry = itemId >= 1 && itemId <= items::kBerryKinds;
    if (!berry && !items::IsPotionKind(itemId))
        return;
    // Called for every item of a stock that may be very large: only a kind
    // not seen before costs a write.
    const std::string_view key = berry ? keys::kGrimoireBerries : keys::kGrimoirePotions;
    const std::string stored = prefs.GetString(key);
    // Each flag string counts from its own first kind: berry 3 and potion 12 both give index 2.
    const auto k = static_cast<size_t>(berry ? itemId - 1 : itemId - items::kFirstPotion);
    if (k < stored.size() && stored[k] == '1')
        return;
    const auto seen = [k](auto flags)
    {
        flags[k] = true;
        return flags;
    };
    prefs.SetString(key, berry ? EncodeBerryFlags(seen(DecodeBerryFlags(stored)))
                               : EncodePotionFlags(seen(DecodePotionFlags(stored))));
}

} // namespace moonbrew::grimoire
