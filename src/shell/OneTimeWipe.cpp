#include "shell/OneTimeWipe.h"

#include <string>

#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

void WipeSavedStateOnce(PreferenceStore& prefs, Log& log)
{
    if (prefs.GetInt(keys::kIsResetDone, 0) != 0)
        return;
    const std::size_t wiped = prefs.Entries().size();
    prefs.DeleteAll();
    prefs.SetInt(keys::kIsResetDone, 1);
    if (wiped > 0)
        log.Info("the saved game carried no mark of the one-time wipe: wiped its " + std::to_string(wiped) +
                 " keys once");
}

} // namespace moonbrew
