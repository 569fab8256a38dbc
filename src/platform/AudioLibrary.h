#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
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

// Effects are short: a device makes them all once, soon after it opens, and keeps
// them. Songs are long: a device makes one only when something plays it, and
// lets it go when the scene that plays it ends.
enum class ClipKind
{
    Effect,
    Song,
};

// Holds every clip by name. A clip is registered with its length and a function that makes its
// samples; the samples are made only when something first asks for them, so that a headless run
// that only needs lengths never pays for synthesis.
class AudioLibrary
{
public:
    using Synthesiser = std::function<ClipData()>;

    // lengthSeconds must equal the length of what synthesise() returns; if they differ, the
    // synthesised data is what plays. Registering a name again replaces the clip. Every clip
    // is registered before a sound device opens on the library.
    void Register(std::string name, float lengthSeconds, Synthesiser synthesise,
                  ClipKind kind = ClipKind::Effect);

    bool Has(std::string_view name) const;
    bool IsSong(std::string_view name) const;

    // Unknown name: an empty handle (name "", length 0).
    AudioClip Clip(std::string_view name) const;

    // Synthesised on first use, then cached. Unknown name: an empty ClipData.
    const ClipData& Samples(std::string_view name);
    // Synthesised afresh and kept nowhere, on whatever thread calls it (the
    // synthesisers hold no state). Unknown name: an empty ClipData.
    ClipData Make(std::string_view name) const;

    // Sorted.
    std::vector<std::string> Names() const;

    AudioLibrary() = default;
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

private:
    struct Entry
    {
        float length = 0.0f;
        Synthesiser synthesise;
        ClipKind kind = ClipKind::Effect;
        std::optional<ClipData> samples;
    };

    std::map<std::string, Entry, std::less<>> entries;
    ClipData empty; // what Samples() hands out for an unknown name
};

} // namespace moonbrew
