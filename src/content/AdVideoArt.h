#pragma once

#include "platform/AdService.h"

namespace moonbrew
{

// The pictures and the music of the rewarded video's overlay.
AdOverlayArt AdVideoArt();

} // namespace moonbrew
