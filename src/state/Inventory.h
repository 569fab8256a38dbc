#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace moonbrew
{

class PreferenceStore;

// The inventory string: the player's stock as item codes with no separators,
// a berry as its digit ("1" to "6"), a potion as "0" followed by its id
// ("010" to "014"). These helpers are the only code that knows the encoding.

// Decodes from the first character: "1" to "6" is a berry; "0" starts a
// potion code whose third character decides the potion ("0" to "3" give 10 to
// 13, anything else 14); other characters are skipped; a "0" with fewer than
// two characters after it ends the decoding.
std::vector<int> DecodeInventory(std::string_view text);

// The code of one item: its decimal form when it is 9 or less, otherwise "0"
// followed by its decimal form.
std::string ItemCode(int itemId);

// The whole list, each element's code in list order.
std::string EncodeInventory(const std::vector<int>& itemIds);

// The stored "savedInventory" (the empty string when absent) with `codes` appended.
std::string SavedInventoryWith(const PreferenceStore& prefs, std::string_view codes);

// Appends codes to the stored "savedInventory" and stores the result.
void AppendToSavedInventory(PreferenceStore& prefs, std::string_view codes);

} // namespace moonbrew
