#pragma once

#include "platform/AudioLibrary.h"
#include "platform/Component.h"

namespace moonbrew
{

// Plays one clip at a time. With playOnActivate the clip starts whenever the
// object becomes active (and stops when it becomes inactive): a music object.
class AudioSource : public Cloneable<AudioSource>
{
public:
    const char* TypeName() const override { return "AudioSource"; }

    AudioClip clip;
    bool loop = false;
    bool playOnActivate = false;

    float Volume() const { return volume; }
    void SetVolume(float v);

    void Play();
    void Stop();
    bool IsPlaying() const { return playing.value; }
    // Seconds since the current play started.
    float PlaybackTime() const { return playbackTime.value; }

    // Moves playback on by a frame; a clip that does not loop ends by itself.
    bool AdvancesEachFrame() const override { return true; }
    void Advance(float seconds) override;

private:
    void LiveChanged(bool live) override;

    float volume = 1.0f;
    // What plays belongs to this source alone: a copy starts silent.
    RuntimeHandle<bool> playing;
    RuntimeHandle<float> playbackTime;
    RuntimeHandle<int> voice;
};

} // namespace moonbrew
