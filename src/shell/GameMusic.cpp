#include "shell/GameMusic.h"

#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

bool MusicMayPlay(const PreferenceStore& prefs)
{
    return !prefs.HasKey(keys::kGameMusic) || prefs.GetInt(keys::kGameMusic) != 0;
}

} // namespace moonbrew
