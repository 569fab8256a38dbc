#pragma once

// Writing music down: a song's form (tempo, metre, bars), its lines written as short note texts, and
// the mix that plays them into one seamless loop.

#include "audio/Synth.h"

#include <functional>
#include <string_view>
#include <vector>

namespace moonbrew::synth
{

struct SongForm
{
    float bpm = 120.0f;
    int beatsPerBar = 4;
    int bars = 8;

    constexpr float BeatSeconds() const { return 60.0f / bpm; }
    constexpr int Beats() const { return beatsPerBar * bars; }
    constexpr float Seconds() const { return static_cast<float>(Beats()) * BeatSeconds(); }
};

// A note or a chord: where it starts and how long it is held, in beats.
struct WrittenNote
{
    float beat = 0.0f;
    float beats = 1.0f;
    std::vector<int> notes; // MIDI numbers; several make a chord

    bool operator==(const WrittenNote&) const = default;
};

// Reads a line of music written as notes separated by spaces or line breaks, each lasting one beat unless a
// length follows a colon: "D4 F4:0.5 A4:0.5 -:2 | D3+F3+A3:3 -" (two bars of four beats). "+"
// joins a chord, "-" is a rest, "|" marks a bar line and must fall on a bar boundary. Throws
// std::invalid_argument on anything else, so a slip in a score shows up the first time the song
// is made.
std::vector<WrittenNote> ParseNotes(std::string_view text, int beatsPerBar);

// Renders one note of `frequency` held for `held` seconds.
using Voice = std::function<Samples(float frequency, float held)>;

// Wraps a voice whose output depends on nothing but the note (no noise), so that each distinct
// note is rendered once and every repeat of it reuses the samples. Songs repeat their notes a
// lot, so this is most of what keeps synthesis fast.
// A voice that rings the same however long its note is held can say so, and then notes of
// one pitch share a rendering whatever their lengths.
// At most `keptSamples` samples of renderings are kept (the oldest go first): a melody's long,
// ringing notes, all kept, would hold several seconds of sound per pitch while its song is made.
enum class HoldMatters
{
    Yes,
    No,
};
inline constexpr std::size_t kCachedVoiceSamples = std::size_t{1} << 17; // 3 s, half a MiB
Voice Cached(Voice voice, HoldMatters holdMatters = HoldMatters::Yes,
             std::size_t keptSamples = kCachedVoiceSamples);

// Mixes voices into one loop of a song. Whatever rings past the end of the loop comes back in at
// its start, so the loop joins without a gap or a click.
class LoopMix
{
public:
    explicit LoopMix(SongForm form);

    const SongForm& Form() const { return form; }
    float BeatSeconds() const { return form.BeatSeconds(); }

    // Adds a rendered sound starting at `beat` (wrapping past the end).
    void Add(const Samples& sound, float beat, float gain);
    // Plays every note of a line on `voice`; a chord plays each of its notes. A note that starts
    // after the loop has ended is a slip in the score and throws std::invalid_argument.
    void Play(const std::vector<WrittenNote>& line, float gain, const Voice& voice);
    void Play(std::string_view line, float gain, const Voice& voice);

    Samples& Mix() { return mix; }

private:
    SongForm form;
    Samples mix;
};

} // namespace moonbrew::synth
