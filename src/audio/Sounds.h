#pragma once

#include "platform/AudioLibrary.h"

namespace moonbrew
{

// Registers every sound of the game: the effects, and the music and the advert's jingle as songs.
void RegisterSounds(AudioLibrary& library);

} // namespace moonbrew
