#pragma once

namespace moonbrew
{

class Log;
class PreferenceStore;

// The one-time wipe of the saved state: a store without a non-zero
// "isResetDone6" is cleared and then given the flag, so whatever an older
// version left behind is gone once and a store this program has started on is
// never wiped again. The program runs it at every start, before anything reads
// the store, whichever scene comes first; the intro runs it too.
void WipeSavedStateOnce(PreferenceStore& prefs, Log& log);

} // namespace moonbrew
