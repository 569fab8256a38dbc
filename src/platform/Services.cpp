/*
 * Gives the running platform's name exactly as SDL reports it.
 */
#include "platform/Services.h"

#include <SDL.h>

namespace moonbrew
{

std::string Services::PlatformName() const
{
    return SDL_GetPlatform();
}

} // namespace moonbrew
