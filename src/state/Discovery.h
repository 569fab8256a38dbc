#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "state/Items.h"

namespace moonbrew
{

class PreferenceStore;

// The potion-discovery string: five characters "0" or "1", position k for
// potion 10 + k, "1" once that kind has been brewed.
using PotionFlags = std::array<int, items::kPotionKinds>;

// Merges this visit's flags into the stored string: with no stored string the
// flags' digits; otherwise a stored "0" takes the flag's digit and any other
// stored character stays. A stored string shorter than five characters counts
// its missing places as "0", so a damaged value never stops a brew.
std::string MergePotionDiscovery(const std::optional<std::string>& stored, const PotionFlags& visitFlags);

// Merges and stores under "potionString".
void StorePotionDiscovery(PreferenceStore& prefs, const PotionFlags& visitFlags);

// The number of "1" characters.
int CountDiscovered(std::string_view potionString);

// The count for the stored string (0 when absent).
int CountDiscovered(const PreferenceStore& prefs);

// Whether potion `potionId` (10 to 14) is marked "1" in the stored string.
bool IsDiscovered(const PreferenceStore& prefs, int potionId);

} // namespace moonbrew
