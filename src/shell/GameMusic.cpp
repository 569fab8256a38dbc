/*
 * Reads the saved switch with 1 as the default, so a missing key means on.
 */
#include "shell/GameMusic.h"

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

bool MusicMayPlay(const PreferenceStore& prefs)
{
    return prefs.GetInt(keys::kGameMusic, 1) != 0;
}

} // namespace moonbrew
