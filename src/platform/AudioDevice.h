#pragma once

#include "platform/AudioLibrary.h"

#include <vector>

namespace moonbrew
{

// Where sound is heard. The game talks to audio sources; they keep their own
// state (what plays, for how long) and tell the device, so that a run without
// a sound device behaves exactly like one with.
class AudioDevice
{
public:
    virtual ~AudioDevice() = default;

    // Starts a clip and returns a voice id, or 0 when nothing could be played.
    virtual int Play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void SetVolume(int voice, float volume) = 0;
    virtual void Stop(int voice) = 0;
    // Pauses or resumes everything (the window lost or regained focus).
    virtual void SetPaused(bool paused) = 0;
    // Once a frame: a device that makes clips away from the frame starts the
    // voices whose clips have become ready.
    virtual void Update() {}
    // A new scene runs, holding these clips: a device lets go of every song
    // it does not hold (made again should it ever play again).
    virtual void SceneChanged(const std::vector<AudioClip>& held) { (void)held; }
};

// No device: nothing is heard.
class SilentAudioDevice : public AudioDevice
{
public:
    int Play(const AudioClip&, float, bool) override { return 0; }
    void SetVolume(int, float) override {}
    void Stop(int) override {}
    void SetPaused(bool) override {}
};

} // namespace moonbrew
