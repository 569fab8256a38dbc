#include "platform/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/Log.h"

namespace moonbrew
{

namespace
{

constexpr int kBufferFrames = 1024;

int MixVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The clip's mono float samples in the format the device was opened with.
std::vector<unsigned char> Convert(const ClipData& clip)
{
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0)
        return {};
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, 1, clip.sampleRate, format, static_cast<Uint8>(channels), rate);
    if (!stream)
        return {};
    std::vector<unsigned char> bytes;
    const int length = static_cast<int>(clip.samples.size() * sizeof(float));
    if (SDL_AudioStreamPut(stream, clip.samples.data(), length) == 0 && SDL_AudioStreamFlush(stream) == 0)
    {
        bytes.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, bytes.data(), static_cast<int>(bytes.size()));
        bytes.resize(static_cast<size_t>(std::max(got, 0)));
    }
    SDL_FreeAudioStream(stream);
    return bytes;
}

} // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(AudioLibrary& library, Log& log)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        log.Error(std::string("sound: no sound device (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames) != 0)
    {
        log.Error(std::string("sound: no sound device (") + Mix_GetError() + "); playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<SdlAudioDevice>(new SdlAudioDevice(library, log));
}

SdlAudioDevice::SdlAudioDevice(AudioLibrary& l, Log& g) : library(l), log(g)
{
    voiceOnChannel.assign(static_cast<size_t>(Mix_AllocateChannels(kChannels)), 0);
}

SdlAudioDevice::~SdlAudioDevice()
{
    Mix_HaltChannel(-1);
    for (auto& [name, entry] : chunks)
        if (entry.chunk)
            Mix_FreeChunk(entry.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip)
{
    if (auto found = chunks.find(clip.name); found != chunks.end())
        return found->second.chunk;
    // Made once, whether or not it works: a clip that cannot be played is
    // reported once, not every time it is asked for.
    Chunk& entry = chunks[clip.name];
    entry.bytes = Convert(library.Samples(clip.name));
    if (entry.bytes.empty())
    {
        log.Error("sound: clip '" + clip.name + "' has no samples to play");
        return nullptr;
    }
    entry.chunk = Mix_QuickLoad_RAW(entry.bytes.data(), static_cast<Uint32>(entry.bytes.size()));
    return entry.chunk;
}

int SdlAudioDevice::FreeChannel()
{
    const int count = static_cast<int>(voiceOnChannel.size());
    for (int channel = 0; channel < count; ++channel)
        if (!Mix_Playing(channel))
            return channel;
    if (count >= kMostChannels)
        return -1;
    voiceOnChannel.resize(static_cast<size_t>(Mix_AllocateChannels(std::min(count * 2, kMostChannels))), 0);
    return static_cast<int>(voiceOnChannel.size()) > count ? count : -1;
}

int SdlAudioDevice::Play(const AudioClip& clip, float volume, bool loop)
{
    if (!clip)
        return 0;
    Mix_Chunk* chunk = ChunkFor(clip);
    const int channel = chunk ? FreeChannel() : -1;
    if (channel < 0)
        return 0;
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        return 0;
    if (paused)
        Mix_Pause(channel);
    const int voice = nextVoice++;
    voiceOnChannel[static_cast<size_t>(channel)] = voice;
    return voice;
}

int SdlAudioDevice::ChannelOf(int voice) const
{
    if (voice <= 0)
        return -1;
    for (size_t channel = 0; channel < voiceOnChannel.size(); ++channel)
        if (voiceOnChannel[channel] == voice)
            return Mix_Playing(static_cast<int>(channel)) ? static_cast<int>(channel) : -1;
    return -1;
}

void SdlAudioDevice::SetVolume(int voice, float volume)
{
    if (const int channel = ChannelOf(voice); channel >= 0)
        Mix_Volume(channel, MixVolume(volume));
}

void SdlAudioDevice::Stop(int voice)
{
    const int channel = ChannelOf(voice);
    if (channel < 0)
        return;
    Mix_HaltChannel(channel);
    voiceOnChannel[static_cast<size_t>(channel)] = 0;
}

void SdlAudioDevice::SetPaused(bool on)
{
    paused = on;
    if (on)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

} // namespace moonbrew
