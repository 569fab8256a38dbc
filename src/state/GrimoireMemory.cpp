/*
 * Turns the grimoire's memory into short strings and back, one saved key for each part. Loading
 * reads an absent key as an empty string, which the decoders turn into an empty list, zeros or
 * false flags. Damaged text is never refused as a whole: each decoder drops or zeroes only the
 * entries it cannot use.
 */
#include "state/GrimoireMemory.h"

#include <algorithm>
#include <cctype>

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

namespace
{

constexpr char kRecipeSeparator = ',';

bool IsDigit(char c)
{
    // The cast is needed because isdigit is undefined for negative values, which a plain char may
    // hold.
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string StoredString(const PreferenceStore& prefs, std::string_view key)
{
    return prefs.HasKey(key) ? prefs.GetString(key) : std::string();
}

} // namespace

std::string EncodeRecipeList(const std::vector<std::string>& recipes)
{
    std::string text;
    for (const std::string& code : recipes)
    {
        if (!text.empty())
            text += kRecipeSeparator;
        text += code;
    }
    return text;
}

std::vector<std::string> DecodeRecipeList(std::string_view text)
{
    std::vector<std::string> recipes;
    std::string code;
    // Ends one entry: keeps it if it is all digits and clears it either way, so a rejected entry
    // cannot run into the next. "12,,3x,45" gives "12" and "45".
    const auto finish = [&]
    {
        // all_of is true for an empty range, so the empty entry needs its own test.
        if (!code.empty() && std::all_of(code.begin(), code.end(), IsDigit))
            recipes.push_back(code);
        code.clear();
    };
    for (const char c : text)
    {
        if (c == kRecipeSeparator)
            finish();
        else
            code += c;
    }
    // The last code has no comma after it and would be lost without this call.
    finish();
    return recipes;
}

std::string EncodeHintCounts(const std::array<int, items::kPotionKinds>& hints)
{
    std::string text;
    // Each count must stay one character wide, since its position names the potion: 12 is written
    // as "9" and -1 as "0".
    for (const int count : hints)
        text += static_cast<char>('0' + std::clamp(count, 0, 9));
    return text;
}

std::array<int, items::kPotionKinds> DecodeHintCounts(std::string_view text)
{
    std::array<int, items::kPotionKinds> hints{};
    // Both limits are needed: short text leaves the remaining counts at 0, and characters past the
    // last kind are ignored.
    for (size_t k = 0; k < hints.size() && k < text.size(); ++k)
        hints[k] = IsDigit(text[k]) ? text[k] - '0' : 0;
    return hints;
}

namespace
{

template <size_t N>
std::string EncodeSeenFlags(const std::array<bool, N>& flags)
{
    std::string text;
    for (const bool seen : flags)
        text += seen ? '1' : '0';
    return text;
}

// The size cannot be deduced from the text, so callers name it.
template <size_t N>
std::array<bool, N> DecodeSeenFlags(std::string_view text)
{
    std::array<bool, N> flags{};
    for (size_t k = 0; k < flags.size() && k < text.size(); ++k)
        flags[k] = text[k] == '1';
    return flags;
}

} // namespace

std::string EncodeBerryFlags(const std::array<bool, items::kBerryKinds>& berries)
{
    return EncodeSeenFlags(berries);
}

std::array<bool, items::kBerryKinds> DecodeBerryFlags(std::string_view text)
{
    return DecodeSeenFlags<items::kBerryKinds>(text);
}

std::string EncodePotionFlags(const std::array<bool, items::kPotionKinds>& potions)
{
    return EncodeSeenFlags(potions);
}

std::array<bool, items::kPotionKinds> DecodePotionFlags(std::string_view text)
{
    return DecodeSeenFlags<items::kPotionKinds>(text);
}

GrimoireMemory LoadGrimoireMemory(const PreferenceStore& prefs)
{
    GrimoireMemory memory;
    memory.recipes = DecodeRecipeList(StoredString(prefs, keys::kGrimoireRecipes));
    memory.hints = DecodeHintCounts(StoredString(prefs, keys::kGrimoireHints));
    memory.berries = DecodeBerryFlags(StoredString(prefs, keys::kGrimoireBerries));
    memory.potions = DecodePotionFlags(StoredString(prefs, keys::kGrimoirePotions));
    // A negative stored number is raised to 0 here; storing writes the count unchanged.
    memory.brews = prefs.HasKey(keys::kGrimoireBrews) ? std::max(prefs.GetInt(keys::kGrimoireBrews), 0) : 0;
    return memory;
}

void StoreGrimoireMemory(PreferenceStore& prefs, const GrimoireMemory& memory)
{
    prefs.SetString(keys::kGrimoireRecipes, EncodeRecipeList(memory.recipes));
    prefs.SetString(keys::kGrimoireHints, EncodeHintCounts(memory.hints));
    prefs.SetString(keys::kGrimoireBerries, EncodeBerryFlags(memory.berries));
    prefs.SetString(keys::kGrimoirePotions, EncodePotionFlags(memory.potions));
    prefs.SetInt(keys::kGrimoireBrews, memory.brews);
}

} // namespace moonbrew
