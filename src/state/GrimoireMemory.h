#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "state/Items.h"

namespace moonbrew
{

class PreferenceStore;

// What the lab's grimoire remembers between visits.
struct GrimoireMemory
{
    // Recipe codes of the table recipes brewed, newest first, each once.
    std::vector<std::string> recipes;
    // Per potion kind (potion 10 + k): how many ingredients of its hint
    // recipe are revealed, counted from the first.
    std::array<int, items::kPotionKinds> hints{};
    // Per berry (berry k + 1): held in the stock or brewed.
    std::array<bool, items::kBerryKinds> berries{};
    // Per potion kind (potion 10 + k): held in the stock or in a holder.
    std::array<bool, items::kPotionKinds> potions{};
    // Brews since the book began.
    int brews = 0;
};

// The recipe list: codes joined by ",". Decoding drops empty entries and
// keeps only digits, so a damaged value never yields a strange row.
std::string EncodeRecipeList(const std::vector<std::string>& recipes);
std::vector<std::string> DecodeRecipeList(std::string_view text);

// The hint counts: one digit "0" to "9" per potion kind. A missing or
// strange character counts as 0.
std::string EncodeHintCounts(const std::array<int, items::kPotionKinds>& hints);
std::array<int, items::kPotionKinds> DecodeHintCounts(std::string_view text);

// The berries, and the potions held: one "0" or "1" per kind; anything but
// "1" counts as not seen.
std::string EncodeBerryFlags(const std::array<bool, items::kBerryKinds>& berries);
std::array<bool, items::kBerryKinds> DecodeBerryFlags(std::string_view text);
std::string EncodePotionFlags(const std::array<bool, items::kPotionKinds>& potions);
std::array<bool, items::kPotionKinds> DecodePotionFlags(std::string_view text);

// Reads the book's keys; absent keys give an empty book.
GrimoireMemory LoadGrimoireMemory(const PreferenceStore& prefs);
// Writes every key of the book.
void StoreGrimoireMemory(PreferenceStore& prefs, const GrimoireMemory& memory);

} // namespace moonbrew
