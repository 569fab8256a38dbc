/*
 * Searches and extends the space-separated list of delivered transactions; storing the extended
 * list is left to the caller.
 */
#include "state/DeliveredPurchases.h"

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

bool IsDelivered(const PreferenceStore& prefs, std::string_view transactionId)
{
    if (transactionId.empty())
        return false;
    const std::string list = prefs.GetString(keys::kDeliveredPurchases);
    std::string_view rest = list;
    while (!rest.empty())
    {
        const std::size_t end = rest.find(' ');
        if (rest.substr(0, end) == transactionId)
            return true;
        // For "a1 b2" the first pass compares "a1" and leaves "b2"; the second finds no space,
        // compares all of "b2" and ends the loop.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    return false;
}

std::string DeliveredWith(const PreferenceStore& prefs, std::string_view transactionId)
{
    std::string list = prefs.GetString(keys::kDeliveredPurchases);
    if (!list.empty())
        list += ' ';
    list += transactionId;
    return list;
}

} // namespace moonbrew
