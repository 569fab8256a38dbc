#include "platform/SdlAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/Log.h"

namespace moonbrew
{

namespace
{

constexpr int kBufferFrames = 1024;
// Every clip is mono: a mono device keeps each in half the memory a stereo one
// would, and SDL spreads it over the speakers there are.
constexpr int kOutputChannels = 1;

int MixVolume(float volume)
{
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// The clip's mono float samples in the format the device was opened with,
// converted a piece at a time so that the converter never holds a whole song.
std::vector<unsigned char> Convert(const ClipData& clip)
{
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (clip.samples.empty() || Mix_QuerySpec(&rate, &format, &channels) == 0)
        return {};
    SDL_AudioStream* stream =
        SDL_NewAudioStream(AUDIO_F32SYS, 1, clip.sampleRate, format, static_cast<Uint8>(channels), rate);
    if (!stream)
        return {};
    constexpr size_t kPiece = 16384;
    // Room for the whole clip in the device's format (and the few frames a
    // resampler may add) from the start: grown piece by piece, the bytes
    // would be copied as they grow and held twice meanwhile.
    const size_t frameBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    const size_t frames =
        clip.samples.size() * static_cast<size_t>(rate) / static_cast<size_t>(clip.sampleRate);
    std::vector<unsigned char> bytes;
    constexpr size_t kResamplerFrames = 256;
    bytes.reserve((frames + kResamplerFrames) * frameBytes);
    bool fine = true;
    const auto take = [&]
    {
        const size_t had = bytes.size();
        bytes.resize(had + static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, bytes.data() + had, static_cast<int>(bytes.size() - had));
        bytes.resize(had + static_cast<size_t>(std::max(got, 0)));
    };
    for (size_t at = 0; fine && at < clip.samples.size(); at += kPiece)
    {
        const size_t count = std::min(kPiece, clip.samples.size() - at);
        fine = SDL_AudioStreamPut(stream, clip.samples.data() + at,
                                  static_cast<int>(count * sizeof(float))) == 0;
        take();
    }
    if (fine && SDL_AudioStreamFlush(stream) == 0)
        take();
    SDL_FreeAudioStream(stream);
    return bytes;
}

} // namespace

// The device's own thread: it makes clips (synthesis and conversion) one at
// a time, in the order asked, and leaves them for the device to take.
class SdlAudioDevice::Maker
{
public:
    using Make = std::function<std::vector<unsigned char>(const std::string&)>;
    using Made = std::vector<std::pair<std::string, std::vector<unsigned char>>>;

    explicit Maker(Make m) : make(std::move(m)), thread([this] { Run(); }) {}

    // What waits is dropped; only the clip in hand is finished.
    ~Maker()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            waited.clear();
            ahead.clear();
        }
        wake.notify_all();
        thread.join();
    }

    Maker(const Maker&) = delete;
    Maker& operator=(const Maker&) = delete;

    // Queued unless it is queued or in hand already; a clip something waits
    // for goes ahead of those that are only made ahead, in the order asked.
    void Ask(const std::string& name, bool waitedFor = false)
    {
        {
            const std::lock_guard lock(mutex);
            unwanted.erase(name);
            if (name == inHand || Queued(waited, name))
                return;
            if (waitedFor)
            {
                std::erase(ahead, name);
                waited.push_back(name);
            }
            else if (!Queued(ahead, name))
                ahead.push_back(name);
        }
        wake.notify_all();
    }

    // Clips `keep` refuses leave the queue; one in hand is thrown away once made.
    void ForgetUnless(const std::function<bool(const std::string&)>& keep)
    {
        const std::lock_guard lock(mutex);
        for (auto* queue : {&waited, &ahead})
            std::erase_if(*queue, [&](const std::string& name) { return !keep(name); });
        if (!inHand.empty() && !keep(inHand))
            unwanted.insert(inHand);
    }

    // For a clip needed at once: off the queue (the caller makes it), or, when
    // it is in hand, waited for (then it is among what Take() gives).
    void Claim(const std::string& name)
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return inHand != name; });
        std::erase(waited, name);
        std::erase(ahead, name);
    }

    Made Take()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(made, {});
    }

private:
    void Run()
    {
        std::unique_lock lock(mutex);
        while (true)
        {
            wake.wait(lock, [&] { return stopping || !waited.empty() || !ahead.empty(); });
            if (stopping)
                return;
            auto& queue = waited.empty() ? ahead : waited;
            inHand = queue.front();
            queue.pop_front();
            const std::string name = inHand;
            lock.unlock();
            std::vector<unsigned char> bytes = make(name);
            lock.lock();
            if (unwanted.erase(name) == 0)
                made.emplace_back(name, std::move(bytes));
            inHand.clear();
            done.notify_all();
        }
    }

    const Make make;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    static bool Queued(const std::deque<std::string>& queue, const std::string& name)
    {
        return std::find(queue.begin(), queue.end(), name) != queue.end();
    }

    std::deque<std::string> waited; // songs that voices wait for
    std::deque<std::string> ahead;  // effects made before they are played
    std::string inHand;
    std::set<std::string> unwanted;
    Made made;
    bool stopping = false;
    std::thread thread; // last: starts when the rest is ready
};

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::Open(AudioLibrary& library, Log& log)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    {
        log.Error(std::string("sound: no sound device (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, kOutputChannels, kBufferFrames) != 0)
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
    maker = std::make_unique<Maker>([&library = library](const std::string& name)
                                    { return Convert(library.Make(name)); });
}

SdlAudioDevice::~SdlAudioDevice()
{
    // The thread converts for the open device: it ends first.
    maker.reset();
    Mix_HaltChannel(-1);
    for (auto& [name, entry] : chunks)
        if (entry.chunk)
            Mix_FreeChunk(entry.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Kept whether or not it works: a clip that cannot be played is reported
// once, not every time it is asked for.
void SdlAudioDevice::Keep(std::string name, std::vector<unsigned char> bytes)
{
    Chunk& entry = chunks[name];
    entry.bytes = std::move(bytes);
    if (entry.bytes.empty())
        log.Error("sound: clip '" + name + "' has no samples to play");
    else
        entry.chunk = Mix_QuickLoad_RAW(entry.bytes.data(), static_cast<Uint32>(entry.bytes.size()));
}

void SdlAudioDevice::TakeMade()
{
    for (auto& [name, bytes] : maker->Take())
        if (!Holds(name))
            Keep(std::move(name), std::move(bytes));
}

// An effect not made yet is made now; a song not made yet gives none.
Mix_Chunk* SdlAudioDevice::ChunkFor(const AudioClip& clip)
{
    TakeMade();
    if (!Holds(clip.name) && !library.IsSong(clip.name))
    {
        maker->Claim(clip.name);
        TakeMade();
        if (!Holds(clip.name))
            Keep(clip.name, Convert(library.Make(clip.name)));
    }
    const auto found = chunks.find(clip.name);
    return found != chunks.end() ? found->second.chunk : nullptr;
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
    if (!chunk && !Holds(clip.name))
    {
        // A song not made yet: its voice waits for it, ahead of any effect still to be made.
        maker->Ask(clip.name, true);
        waiting.push_back({nextVoice, clip.name, volume, loop});
        return nextVoice++;
    }
    if (!chunk || !Start(chunk, nextVoice, volume, loop))
        return 0;
    return nextVoice++;
}

bool SdlAudioDevice::Start(Mix_Chunk* chunk, int voice, float volume, bool loop)
{
    const int channel = FreeChannel();
    if (channel < 0)
        return false;
    Mix_Volume(channel, MixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        return false;
    if (paused)
        Mix_Pause(channel);
    voiceOnChannel[static_cast<size_t>(channel)] = voice;
    return true;
}

void SdlAudioDevice::Update()
{
    if (framesBeforeEffects > 0 && --framesBeforeEffects == 0)
        for (const std::string& name : library.Names())
            if (!library.IsSong(name))
                maker->Ask(name);
    TakeMade();
    std::erase_if(waiting,
                  [&](const Waiting& w)
                  {
                      const auto found = chunks.find(w.clip);
                      if (found == chunks.end())
                          return false;
                      if (found->second.chunk)
                          Start(found->second.chunk, w.voice, w.volume, w.loop);
                      return true;
                  });
}

void SdlAudioDevice::SceneChanged(const std::vector<AudioClip>& held)
{
    const auto kept = [&](std::string_view name)
    {
        return std::any_of(held.begin(), held.end(),
                           [&](const AudioClip& clip) { return clip.name == name; });
    };
    const auto letGo = [&](std::string_view name)
    {
        return library.IsSong(name) && !kept(name);
    };
    maker->ForgetUnless([&](const std::string& name) { return !letGo(name); });
    std::erase_if(waiting, [&](const Waiting& w) { return letGo(w.clip); });
    TakeMade();
    std::erase_if(chunks,
                  [&](auto& entry)
                  {
                      if (!letGo(entry.first))
                          return false;
                      // Freeing a chunk halts any channel still playing it.
                      if (entry.second.chunk)
                          Mix_FreeChunk(entry.second.chunk);
                      return true;
                  });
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

bool SdlAudioDevice::Sounding(std::string_view clip) const
{
    const auto found = chunks.find(clip);
    if (found == chunks.end() || !found->second.chunk)
        return false;
    for (size_t channel = 0; channel < voiceOnChannel.size(); ++channel)
        if (Mix_Playing(static_cast<int>(channel)) &&
            Mix_GetChunk(static_cast<int>(channel)) == found->second.chunk)
            return true;
    return false;
}

void SdlAudioDevice::SetVolume(int voice, float volume)
{
    for (Waiting& w : waiting)
        if (w.voice == voice)
            w.volume = volume;
    if (const int channel = ChannelOf(voice); channel >= 0)
        Mix_Volume(channel, MixVolume(volume));
}

void SdlAudioDevice::Stop(int voice)
{
    std::erase_if(waiting, [&](const Waiting& w) { return w.voice == voice; });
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
