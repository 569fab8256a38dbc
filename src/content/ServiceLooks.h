#pragma once

#include "platform/AdService.h"

namespace moonbrew
{

namespace art
{
// The game's shared control art, which the platform's UI kit is given.
inline constexpr const char* kRoundButton = "button_round";
inline constexpr const char* kClickSound = "click";
} // namespace art

// The game's art for the platform's own screens.
AdLook GameAdLook();

} // namespace moonbrew
