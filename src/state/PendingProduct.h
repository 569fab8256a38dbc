#pragma once

#include <optional>

namespace moonbrew
{

class PreferenceStore;

// The product waiting in the lab's product box, kept under "cauldronProduct"
// as its item code (the inventory string's code, "2" or "013") from the end
// of its brew until it is taken or thrown away. The brew has used up its
// ingredients by then, so without it a game ended while the box shows would
// lose the brew.

void KeepPendingProduct(PreferenceStore& prefs, int itemId);
void ClearPendingProduct(PreferenceStore& prefs);

// The kept product, a berry 1 to 6 or a potion 10 to 14; none when the key is
// absent or empty, or holds anything but exactly one such code.
std::optional<int> PendingProduct(const PreferenceStore& prefs);

} // namespace moonbrew
