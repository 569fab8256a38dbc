#pragma once

// Moonbrew's music: gentle, moonlit loops that join seamlessly, and the jingle under the advert.

#include "audio/Notation.h"
#include "platform/AudioLibrary.h"

namespace moonbrew::music
{

inline constexpr synth::SongForm kMenuForm{72.0f, 3, 8};          // 20 s, a slow waltz
inline constexpr synth::SongForm kRunForm{120.0f, 4, 8};          // 16 s
inline constexpr synth::SongForm kLabForm{96.0f, 4, 8};           // 20 s
inline constexpr synth::SongForm kShopForm{120.0f, 4, 8};         // 16 s
inline constexpr synth::SongForm kAchievementsForm{120.0f, 4, 8}; // 16 s
inline constexpr synth::SongForm kAdvertForm{120.0f, 4, 4};       // 8 s

ClipData MenuMusic();
ClipData RunMusic();
ClipData LabMusic();
ClipData ShopMusic();
ClipData AchievementsMusic();
ClipData AdvertMusic();

} // namespace moonbrew::music
