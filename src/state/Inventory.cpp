#include "state/Inventory.h"

#include <charconv>

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

std::vector<int> DecodeInventory(std::string_view text)
{
    // At most one item a character: the list is made once at its largest
    // and cut to what was decoded, so a long stock costs no growing.
    std::vector<int> items(text.size());
    int* out = items.data();
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (c >= '1' && c <= '6')
        {
            *out++ = c - '0';
            ++i;
        }
        else if (c == '0')
        {
            if (i + 2 >= text.size())
                break;
            const char kind = text[i + 2];
            *out++ = kind >= '0' && kind <= '3' ? 10 + (kind - '0') : 14;
            i += 3;
        }
        else
            ++i;
    }
    items.resize(static_cast<size_t>(out - items.data()));
    return items;
}

namespace
{

// The longest item code: a "0" and the decimal form of any int.
constexpr size_t kLongestCode = 12;

// Writes one item's code at `out` and gives the end of what it wrote. A stock
// of a hundred thousand items is encoded again at every removal, so the codes
// go straight into the text.
char* WriteItemCode(char* out, int itemId)
{
    if (itemId >= 0 && itemId <= 9)
    {
        *out = static_cast<char>('0' + itemId);
        return out + 1;
    }
    char* const last = out + kLongestCode;
    if (itemId > 9)
        *out++ = '0';
    return std::to_chars(out, last, itemId).ptr;
}

} // namespace

std::string ItemCode(int itemId)
{
    char code[kLongestCode];
    return std::string(code, WriteItemCode(code, itemId));
}

std::string EncodeInventory(const std::vector<int>& itemIds)
{
    std::string text(itemIds.size() * kLongestCode, '\0');
    char* end = text.data();
    for (int id : itemIds)
        end = WriteItemCode(end, id);
    text.resize(static_cast<size_t>(end - text.data()));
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
