/*
 * Merges a visit's potion flags into the saved discovery string and answers questions about it.
 * Merging never turns a stored "1" back to "0", so a visit can only add discoveries.
 */
#include "state/Discovery.h"

#include <algorithm>

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

std::string MergePotionDiscovery(const std::optional<std::string>& stored, const PotionFlags& visitFlags)
{
    std::string merged;
    for (size_t k = 0; k < visitFlags.size(); ++k)
    {
        const char flag = static_cast<char>('0' + visitFlags[k]);
        if (!stored)
            merged += flag;
        else
        {
            const char old = k < stored->size() ? (*stored)[k] : '0';
            // Stored "01" with flags 1, 0, 0, 0, 1 gives "11001": the first place takes its flag,
            // the second keeps its "1", and the missing three count as "0".
            merged += old == '0' ? flag : old;
        }
    }
    return merged;
}

void StorePotionDiscovery(PreferenceStore& prefs, const PotionFlags& visitFlags)
{
    std::optional<std::string> stored;
    if (prefs.HasKey(keys::kPotionString))
        stored = prefs.GetString(keys::kPotionString);
    prefs.SetString(keys::kPotionString, MergePotionDiscovery(stored, visitFlags));
}

int CountDiscovered(std::string_view potionString)
{
    return static_cast<int>(std::count(potionString.begin(), potionString.end(), '1'));
}

int CountDiscovered(const PreferenceStore& prefs)
{
    return prefs.HasKey(keys::kPotionString) ? CountDiscovered(prefs.GetString(keys::kPotionString)) : 0;
}

bool IsDiscovered(const PreferenceStore& prefs, int potionId)
{
    // The range test also keeps the subtraction below from going negative; potion 12 reads
    // position 2.
    if (!items::IsPotionKind(potionId) || !prefs.HasKey(keys::kPotionString))
        return false;
    const std::string stored = prefs.GetString(keys::kPotionString);
    const auto k = static_cast<size_t>(potionId - items::kFirstPotion);
    return k < stored.size() && stored[k] == '1';
}

} // namespace moonbrew
