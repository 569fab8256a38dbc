#include "state/Inventory.h"

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

std::vector<int> DecodeInventory(std::string_view text)
{
    std::vector<int> items;
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c >= '1' && c <= '6')
        {
            items.push_back(c - '0');
            ++i;
        }
        else if (c == '0')
        {
            if (i + 2 >= text.size())
                break;
            const char kind = text[i + 2];
            items.push_back(kind >= '0' && kind <= '3' ? 10 + (kind - '0') : 14);
            i += 3;
        }
        else
            ++i;
    }
    return items;
}

std::string ItemCode(int itemId)
{
    // Appended rather than "0" + digits: GCC 12 at -O3 reports a false overlap
    // (-Wrestrict) inside that operator.
    return itemId <= 9 ? std::to_string(itemId) : std::string("0").append(std::to_string(itemId));
}

std::string EncodeInventory(const std::vector<int>& itemIds)
{
    std::string text;
    for (int id : itemIds)
        text += ItemCode(id);
    return text;
}

std::string SavedInventoryWith(const PreferenceStore& prefs, std::string_view codes)
{
    std::string text =
        prefs.HasKey(keys::kSavedInventory) ? prefs.GetString(keys::kSavedInventory) : std::string();
    text += codes;
    return text;
}

void AppendToSavedInventory(PreferenceStore& prefs, std::string_view codes)
{
    prefs.SetString(keys::kSavedInventory, SavedInventoryWith(prefs, codes));
}

} // namespace moonbrew
