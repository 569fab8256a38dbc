#pragma once

#include "platform/AudioLibrary.h"

namespace moonbrew
{

// Registers every sound of the game: the effects and the music, all synthesised on first use.
void RegisterSounds(AudioLibrary& library);

} // namespace moonbrew
