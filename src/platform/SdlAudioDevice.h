#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/AudioDevice.h"

struct Mix_Chunk;

namespace moonbrew
{

class Log;

// Sound through SDL2_mixer at 44100 Hz. Each voice plays on a channel of its
// own; a clip is converted to the device's format once, when it first plays.
// Voice ids are never reused, so an id kept after its sound ended (and its
// channel went to another sound) does nothing.
class SdlAudioDevice : public AudioDevice
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kChannels = 32;
    static constexpr int kMostChannels = 256;

    // Opens the sound device; with none to be had, logs one line and returns
    // nullptr (the caller then plays on a SilentAudioDevice).
    static std::unique_ptr<SdlAudioDevice> Open(AudioLibrary& library, Log& log);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    int Play(const AudioClip& clip, float volume, bool loop) override;
    void SetVolume(int voice, float volume) override;
    void Stop(int voice) override;
    void SetPaused(bool paused) override;

    // The channel a voice plays on, or -1 when it is no longer playing.
    int ChannelOf(int voice) const;

private:
    struct Chunk
    {
        std::vector<unsigned char> bytes; // the chunk points into these
        Mix_Chunk* chunk = nullptr;
    };

    SdlAudioDevice(AudioLibrary& library, Log& log);
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    int FreeChannel();

    AudioLibrary& library;
    Log& log;
    std::map<std::string, Chunk, std::less<>> chunks;
    std::vector<int> voiceOnChannel; // 0: none
    int nextVoice = 1;
    bool paused = false;
};

} // namespace moonbrew
