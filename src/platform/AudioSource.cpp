/*
 * Tracks what one source is playing and passes starts, stops and volume changes to the audio
 * device. The end of a clip is decided by Advance from the clip's own length, so the device never
 * has to report back.
 */
#include "platform/AudioSource.h"

#include "platform/AudioDevice.h"
#include "platform/Scene.h"
#include "platform/Services.h"

namespace moonbrew
{

void AudioSource::SetVolume(float v)
{
    volume = Clamp01(v);
    if (voice.value)
        GetScene().Platform().audioDevice.SetVolume(voice.value, volume);
}

void AudioSource::Play()
{
    // Stopping comes before the checks, so Play with an empty clip still silences the previous
    // one.
    Stop();
    if (!clip || !IsLive())
        return;
    playing.value = true;
    playbackTime.value = 0.0f;
    // A voice of 0 leaves `playing` true: time runs on unheard.
    voice.value = GetScene().Platform().audioDevice.Play(clip, volume, loop);
}

void AudioSource::Stop()
{
    if (voice.value)
        GetScene().Platform().audioDevice.Stop(voice.value);
    voice.value = 0;
    playing.value = false;
    playbackTime.value = 0.0f;
}

void AudioSource::Advance(float seconds)
{
    if (!playing.value)
        return;
    playbackTime.value += seconds;
    if (!loop && playbackTime.value >= clip.length)
        Stop();
}

void AudioSource::LiveChanged(bool live)
{
    if (!live)
        Stop();
    else if (playOnActivate)
        Play();
}

} // namespace moonbrew
