#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <string>
#include <string_view>
#include <vector>

namespace moonbrew
{

// The sound of one clip: mono samples in -1..1.
struct ClipData
{
    int sampleRate = 44100;
    std::vector<float> samples;
};

// The handle the game holds: the clip's name and its length, known before it plays.
struct AudioClip
{
    std::string name;
    float length = 0.0f;

    bool operator==(const AudioClip&) const = default;
    explicit operator bool() const { return !name.empty(); }
};

// Holds every clip by name. A clip is registered with its length and a function that makes its
// samples; the samples are made only when something first asks for them, so that a headless run
// that only needs lengths never pays for synthesis.
class AudioLibrary
{
public:
    using Synthesiser = std::function<ClipData()>;

    // lengthSeconds must equal the length of what synthesise() returns; if they differ, the
    // synthesised data is what plays. Registering a name again replaces the clip.
    void Register(std::string name, float lengthSeconds, Synthesiser synthesise);

    bool Has(std::string_view name) const;

    // Unknown name: an empty handle (name "", length 0).
    AudioClip Clip(std::string_view name) const;

    // Synthesised on first use, then cached. Unknown name: an empty ClipData.
    const ClipData& Samples(std::string_view name);

    // Sorted.
    std::vector<std::string> Names() const;

    // Synthesises every clip on a thread of its own, so that the first play
    // of a long song does not stall a frame. Call it after the last Register;
    // Samples may be called meanwhile and waits only for the clip it asks for.
    void PrepareInBackground();

    AudioLibrary() = default;
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;
    ~AudioLibrary();

private:
    struct Entry
    {
        float length = 0.0f;
        Synthesiser synthesise;
        std::optional<ClipData> samples;
        std::shared_ptr<std::once_flag> made = std::make_shared<std::once_flag>();
    };

    std::map<std::string, Entry, std::less<>> entries;
    ClipData empty; // what Samples() hands out for an unknown name
    std::thread preparer;
};

} // namespace moonbrew
