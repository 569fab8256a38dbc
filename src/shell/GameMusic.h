#pragma once

namespace moonbrew
{

class PreferenceStore;

// Whether music may play: the menu's music switch, kept as "gameMusic". Only
// a stored 0 means off; before the menu has first written it, music plays.
// Every scene with music asks this before it starts its music; sound effects
// do not ask.
bool MusicMayPlay(const PreferenceStore& prefs);

} // namespace moonbrew
