#pragma once

#include <string>
#include <string_view>

namespace moonbrew
{

class PreferenceStore;

// The store purchases already delivered, kept under "deliveredPurchases" as
// their transaction ids separated by single spaces. A delivery stores the new
// inventory and the new list together, in one write.

bool IsDelivered(const PreferenceStore& prefs, std::string_view transactionId);
// The stored list with `transactionId` added at its end.
std::string DeliveredWith(const PreferenceStore& prefs, std::string_view transactionId);

} // namespace moonbrew
