#pragma once

#include <vector>

#include "platform/LocalStore.h"

namespace moonbrew
{

namespace art
{
// The game's shared control art, which the platform's UI kit is given.
inline constexpr const char* kRoundButton = "button_round";
inline constexpr const char* kClickSound = "click";
} // namespace art

// The game's art for the store's own dialogue.
StoreDialogLook GameStoreLook();
// The store's own title and price for each of the game's products.
std::vector<StoreListing> StoreCatalogue();

} // namespace moonbrew
