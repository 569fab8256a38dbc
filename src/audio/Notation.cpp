/*
 * Turns score text into timed notes and mixes their rendered sound into a loop of fixed length.
 * The parser walks the words with a running beat position, and the mix converts those beats to
 * seconds and sample offsets using the song's tempo. Voices are plain callables, so a caching
 * wrapper can stand in for any of them. Slips in a score surface as std::invalid_argument, either
 * while parsing or when a note would start past the end.
 */
#include "audio/Notation.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace moonbrew::synth
{

namespace
{

// The words of a text separated by spaces, tabs or line breaks.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    constexpr std::string_view kSpace = " \t\r\n";
    std::vector<std::string_view> words;
    std::size_t start = text.find_first_not_of(kSpace);
    while (start != std::string_view::npos)
    {
        // The last word has no space after it, so npos is clamped to the text's size; the next
        // search then starts at the end and finds nothing, which ends the loop.
        const std::size_t end = std::min(text.find_first_of(kSpace, start), text.size());
        words.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(kSpace, end);
    }
    return words;
}

[[noreturn]] void Reject(std::string_view token, const char* reason)
{
    throw std::invalid_argument("score: " + std::string(token) + ": " + reason);
}

// The whole text must be a number, so "0.5x" and an empty length are rejected. Writing the test as
// !(beats > 0) turns away NaN along with zero and negatives.
float ReadBeats(std::string_view token, std::string_view text)
{
    float beats = 0.0f;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), beats);
    if (error != std::errc{} || end != text.data() + text.size() || !(beats > 0.0f))
    {
        Reject(token, "bad length");
    }
    return beats;
}

// Reads the pitch half of a token: "-" (rest) or notes joined by "+".
std::vector<int> ReadNotes(std::string_view token, std::string_view pitches)
{
    if (pitches == "-")
    {
        return {};
    }
    std::vector<int> notes;
    std::size_t start = 0;
    // The <= gives a trailing "+" one more pass: in "C4+" start reaches 3, the size, and yields an
    // empty name.
    while (start <= pitches.size())
    {
        // Empty names are kept here, so "C4+" or "+E4" are rejected rather than read as one note.
        const std::size_t end = std::min(pitches.find('+', start), pitches.size());
        try
        {
            notes.push_back(NoteNumber(pitches.substr(start, end - start)));
        }
        catch (const std::invalid_argument&)
        {
            Reject(token, "bad note name");
        }
        start = end + 1;
    }
    return notes;
}

// Beats are summed as floats, so a small drift is forgiven, measured in bars. In four-beat bars a
// total of 3.99999 passes, but 3.999 is 0.00025 of a bar short and fails.
bool OnBarLine(float beat, int beatsPerBar)
{
    const float bars = beat / static_cast<float>(beatsPerBar);
    return std::abs(bars - std::round(bars)) < 1e-4f;
}

} // namespace

// A rest only moves the beat on: "D4 -:2 F4" gives notes at beats 0 and 3.
std::vector<WrittenNote> ParseNotes(std::string_view text, int beatsPerBar)
{
    std::vector<WrittenNote> line;
    float beat = 0.0f;
    for (const std::string_view token : SplitWords(text))
    {
        if (token == "|")
        {
            if (!OnBarLine(beat, beatsPerBar))
            {
                Reject(token, "bar line inside a bar");
            }
            continue;
        }
        const std::size_t colon = token.find(':');
        const std::string_view pitches = token.substr(0, colon);
        const float beats =
            colon == std::string_view::npos ? 1.0f : ReadBeats(token, token.substr(colon + 1));
        std::vector<int> notes = ReadNotes(token, pitches);
        if (!notes.empty())
        {
            line.push_back(WrittenNote{beat, beats, std::move(notes)});
        }
        beat += beats;
    }
    return line;
}

// The renderings sit behind a shared pointer, so copies of the returned voice use one store.
Voice Cached(Voice voice, HoldMatters holdMatters, std::size_t keptSamples)
{
    using Key = std::pair<float, float>;
    struct Renderings
    {
        std::map<Key, Samples> byNote;
        std::deque<Key> order; // the oldest first
        std::size_t samples = 0;
    };
    auto kept = std::make_shared<Renderings>();
    return [voice = std::move(voice), kept, holdMatters, keptSamples](float frequency, float held)
    {
        const Key key{frequency, holdMatters == HoldMatters::Yes ? held : 0.0f};
        if (const auto found = kept->byNote.find(key); found != kept->byNote.end())
        {
            return found->second;
        }
        Samples made = voice(frequency, held);
        // The oldest renderings make room; one longer than the whole budget is not kept.
        if (made.size() <= keptSamples)
        {
            // Ends at the latest when the store is empty, since the new sound fits the budget by
            // itself. The map and the queue must hold the same keys, and a hit does not renew a
            // key's place.
            while (kept->samples + made.size() > keptSamples)
            {
                const auto oldest = kept->byNote.find(kept->order.front());
                kept->samples -= oldest->second.size();
                kept->byNote.erase(oldest);
                kept->order.pop_front();
            }
            kept->samples += made.size();
            kept->order.push_back(key);
            kept->byNote.emplace(key, made);
        }
        return made;
    };
}

LoopMix::LoopMix(SongForm form) : form(form), mix(SampleCount(form.Seconds()), 0.0f) {}

void LoopMix::Add(const Samples& sound, float beat, float gain)
{
    // An empty loop would make the modulo below divide by zero.
    if (mix.empty())
    {
        return;
    }
    const float beats = static_cast<float>(form.Beats());
    // Floor also brings negative beats into the loop: with 32 beats, 33 becomes 1 and -1 becomes
    // 31. The modulo covers a start that rounds up to the loop's length.
    const float wrapped = beat - beats * std::floor(beat / beats);
    MixInto(mix, sound, SampleCount(wrapped * BeatSeconds()) % mix.size(), gain, Playback::Loop);
}

// Add would silently wrap a late start, so it is checked here; only the start counts, and a held
// note may ring past the end.
void LoopMix::Play(const std::vector<WrittenNote>& line, float gain, const Voice& voice)
{
    for (const WrittenNote& note : line)
    {
        if (note.beat >= static_cast<float>(form.Beats()))
        {
            throw std::invalid_argument("score: a note starts after the end of the song");
        }
        for (const int midi : note.notes)
        {
            Add(voice(MidiFrequency(static_cast<float>(midi)), note.beats * BeatSeconds()), note.beat, gain);
        }
    }
}

void LoopMix::Play(std::string_view line, float gain, const Voice& voice)
{
    Play(ParseNotes(line, form.beatsPerBar), gain, voice);
}

} // namespace moonbrew::synth
