#include "state/PendingProduct.h"

#include <string>
#include <vector>

#include "platform/PreferenceStore.h"
#include "state/Inventory.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

void KeepPendingProduct(PreferenceStore& prefs, int itemId)
{
    prefs.SetString(keys::kCauldronProduct, ItemCode(itemId));
}

void ClearPendingProduct(PreferenceStore& prefs)
{
    prefs.SetString(keys::kCauldronProduct, "");
}

std::optional<int> PendingProduct(const PreferenceStore& prefs)
{
    const std::string code = prefs.GetString(keys::kCauldronProduct);
    const std::vector<int> decoded = DecodeInventory(code);
    // The decoding skips strange characters and reads any third character as
    // a potion's: only a code that is exactly one item's own code is taken.
    if (decoded.size() != 1 || ItemCode(decoded.front()) != code)
        return std::nullopt;
    return decoded.front();
}

} // namespace moonbrew
