#include "shell/OneTimeWipe.h"

#include <string>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

void WipeSavedStateOnce(PreferenceStore& prefs, Log& log)
{
    // Wiped once already, unless the mark is missing or 0. A mark of another
    // type (an odd save) still marks this game's own store: the wipe would
    // take every bit of progress with it.
    const auto key = keys::kIsResetDone;
    const bool zero = prefs.GetInt(key) == 0 && prefs.GetFloat(key) == 0.0f && prefs.GetString(key).empty();
    if (prefs.HasKey(key) && !zero)
        return;
    const std::size_t wiped = prefs.Entries().size();
    prefs.DeleteAll();
    prefs.SetInt(keys::kIsResetDone, 1);
    if (wiped > 0)
        log.Info("the saved game carried no mark of the one-time wipe: wiped its " + std::to_string(wiped) +
                 " keys once");
}

} // namespace moonbrew
