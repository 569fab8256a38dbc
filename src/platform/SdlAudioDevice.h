#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/AudioDevice.h"

struct Mix_Chunk;

namespace moonbrew
{

class Log;

// Sound through SDL2_mixer at 44100 Hz. Each voice plays on a channel of its
// own. Voice ids are never reused, so an id kept after its sound ended (and
// its channel went to another sound) does nothing.
//
// Clips are synthesised and converted to the device's format on a thread of
// the device's own, and only the converted sound is kept. The effects are all
// made a second of frames after the device opens, once the first scene's
// start (its art above all) has passed, so that their making does not add to
// the memory that start needs; one played before its turn is made at once. A
// song is made only when it is first played: its voice starts silently and
// sounds from the first frame after the song is ready (a stopped voice never
// does), and the song is let go when a scene that does not hold it starts.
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

    void Update() override;
    void SceneChanged(const std::vector<AudioClip>& held) override;

    // The channel a voice plays on, or -1 when it is not playing (yet or any more).
    int ChannelOf(int voice) const;
    // Whether a clip's sound is made and kept, ready to play at once.
    bool Holds(std::string_view clip) const { return chunks.find(clip) != chunks.end(); }
    // Whether a channel plays the clip now.
    bool Sounding(std::string_view clip) const;

private:
    struct Chunk
    {
        std::vector<unsigned char> bytes; // the chunk points into these
        Mix_Chunk* chunk = nullptr;
    };
    // A song's voice waiting for its song.
    struct Waiting
    {
        int voice = 0;
        std::string clip;
        float volume = 1.0f;
        bool loop = false;
    };
    class Maker;

    SdlAudioDevice(AudioLibrary& library, Log& log);
    Mix_Chunk* ChunkFor(const AudioClip& clip);
    void Keep(std::string name, std::vector<unsigned char> bytes);
    void TakeMade();
    bool Start(Mix_Chunk* chunk, int voice, float volume, bool loop);
    int FreeChannel();

    AudioLibrary& library;
    Log& log;
    std::map<std::string, Chunk, std::less<>> chunks;
    std::vector<Waiting> waiting;
    std::vector<int> voiceOnChannel; // 0: none
    int nextVoice = 1;
    bool paused = false;
    int framesBeforeEffects = 60;
    std::unique_ptr<Maker> maker; // last: its thread ends before the rest goes
};

} // namespace moonbrew
