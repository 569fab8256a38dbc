/*
 * Sets the volume of the audio source on its own object at each activation; without a source it
 * does nothing.
 */
#include "shell/MusicSetting.h"

#include "platform/AudioSource.h"
#include "platform/PreferenceStore.h"
#include "platform/SceneObject.h"
#include "state/SavedKeys.h"

namespace moonbrew
{

void MusicSetting::VisitFields(FieldVisitor& v)
{
    Visit(v, "volume", volume);
}

void MusicSetting::OnActivated()
{
    AudioSource* source = Object().Get<AudioSource>();
    if (!source)
        return;
    const PreferenceStore& prefs = Prefs();
    // The key is looked for first, so a missing setting counts as on.
    const bool on = !prefs.HasKey(keys::kGameMusic) || prefs.GetInt(keys::kGameMusic) != 0;
    source->SetVolume(on ? volume : 0.0f);
}

} // namespace moonbrew
