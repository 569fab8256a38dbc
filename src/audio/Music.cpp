#include "audio/Music.h"

#include "audio/Instruments.h"

#include <array>
#include <functional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace moonbrew::music
{

namespace
{

using synth::BassTone;
using synth::FmTone;
using synth::LoopMix;
using synth::Noise;
using synth::PadTone;
using synth::Playback;
using synth::PluckTone;
using synth::Samples;
using synth::Voice;
using synth::WrittenNote;

// All music sits a little under the effects so that they stay clear on top of it.
constexpr float kMusicRms = 0.12f;
constexpr float kMusicPeak = 0.8f;

// ---- Figures: a rhythm of chord tones repeated over a chord progression ----------------------

// One step of a figure: when it falls (beats from the figure's start), how long it is held, which
// chord tone it plays (counting up through the octaves; kWholeChord plays them all) and a shift
// in semitones.
struct Step
{
    float beat = 0.0f;
    float beats = 1.0f;
    int tone = 0;
    int transpose = 0;
};
constexpr int kWholeChord = -1;

std::vector<int> ChordTones(const std::vector<int>& chord, const Step& step)
{
    if (step.tone == kWholeChord)
    {
        std::vector<int> tones;
        for (const int note : chord)
        {
            tones.push_back(note + step.transpose);
        }
        return tones;
    }
    const int size = static_cast<int>(chord.size());
    const int octave = step.tone / size;
    return {chord[static_cast<std::size_t>(step.tone % size)] + 12 * octave + step.transpose};
}

// Repeats `figure` (which lasts `figureBeats`) over each chord of `chords` for as long as the chord
// lasts.
std::vector<WrittenNote> Figure(std::string_view chords, int beatsPerBar, std::span<const Step> figure,
                                float figureBeats)
{
    constexpr float kEpsilon = 1e-4f;
    std::vector<WrittenNote> notes;
    for (const WrittenNote& chord : synth::ParseNotes(chords, beatsPerBar))
    {
        for (float start = 0.0f; start < chord.beats - kEpsilon; start += figureBeats)
        {
            for (const Step& step : figure)
            {
                if (start + step.beat < chord.beats - kEpsilon)
                {
                    notes.push_back(WrittenNote{chord.beat + start + step.beat, step.beats,
                                                ChordTones(chord.notes, step)});
                }
            }
        }
    }
    return notes;
}

// ---- Voices ---------------------------------------------------------------------------------

Voice Harp(Noise& noise, PluckTone tone)
{
    return [&noise, tone](float frequency, float)
    {
        return synth::Pluck(frequency, tone.ring, tone, noise);
    };
}

// The voices below use no noise, so a repeated note can reuse its first rendering.
Voice MusicBox(float ring)
{
    return synth::Cached([ring](float frequency, float)
                         { return synth::Bell(frequency, ring, synth::kMusicBox); },
                         synth::HoldMatters::No);
}

Voice Glass(FmTone tone, float ring)
{
    return synth::Cached([tone, ring](float frequency, float)
                         { return synth::FmBell(frequency, ring, tone); },
                         synth::HoldMatters::No);
}

// A pad's notes are long and its chords come back often: kept, they would hold
// several seconds of sound per note while the song is made. Each is made
// afresh instead (the pad is the same every time it is made).
Voice PadVoice(PadTone tone)
{
    return [tone](float frequency, float held)
    {
        return synth::Pad(frequency, held, tone);
    };
}

Voice BassVoice(BassTone tone, float holdFraction)
{
    return synth::Cached([tone, holdFraction](float frequency, float held)
                         { return synth::Bass(frequency, held * holdFraction, tone); });
}

// ---- Drums ----------------------------------------------------------------------------------

// Plays a freshly made hit every `everyBeats` beats from `firstBeat` to the end of the loop.
void Pulse(LoopMix& song, float firstBeat, float everyBeats, float gain, const std::function<Samples()>& hit)
{
    const float beats = static_cast<float>(song.Form().Beats());
    for (float beat = firstBeat; beat < beats; beat += everyBeats)
    {
        song.Add(hit(), beat, gain);
    }
}

std::function<Samples()> SoftKick()
{
    return []
    {
        return synth::Thump(0.35f, 95.0f, 48.0f, 0.07f);
    };
}

std::function<Samples()> ShakerHit(Noise& noise)
{
    return [&noise]
    {
        return synth::Shaker(0.08f, 0.018f, 6000.0f, noise);
    };
}

// A clap: the same noise as a shaker, lower and longer.
std::function<Samples()> HandClap(Noise& noise)
{
    return [&noise]
    {
        return synth::Shaker(0.15f, 0.04f, 1200.0f, noise);
    };
}

// ---- Finishing ------------------------------------------------------------------------------

// Gives one line of the song (mixed on its own) an echo, and adds it to the song.
void AddWithEcho(LoopMix& song, LoopMix line, float echoBeats, float feedback, float wet)
{
    Samples& samples = line.Mix();
    synth::AddEcho(samples, synth::FeedbackDelay(echoBeats * song.BeatSeconds(), feedback, 2500.0f), wet,
                   Playback::Loop);
    synth::MixInto(song.Mix(), samples, 0, 1.0f, Playback::Loop);
}

ClipData FinishSong(LoopMix& song, float reverbSize, float reverbWet)
{
    Samples mix = std::move(song.Mix());
    synth::AddReverb(mix, synth::Reverb(reverbSize, 0.45f), reverbWet, Playback::Loop);
    return synth::FinishLoop(std::move(mix), kMusicRms, kMusicPeak);
}

} // namespace

// A calm waltz in D dorian (the major IV, G, gives it its moonlit lift). A harp rolls each chord,
// a music box sings over a soft pad, the bass marks each bar. The last bar (A7) leads back home.
ClipData MenuMusic()
{
    constexpr auto form = kMenuForm;
    constexpr PluckTone harp{.ring = 2.2f, .damping = 0.45f, .brightness = 2200.0f};
    constexpr PadTone pad{.envelope = {.attack = 0.9f, .decay = 0.8f, .sustain = 0.8f, .release = 1.6f},
                          .detuneCents = 6.0f,
                          .cutoff = 900.0f,
                          .vibratoRate = 0.25f,
                          .vibratoCents = 4.0f};
    constexpr BassTone bass{};

    Noise noise(11);
    LoopMix song(form);

    constexpr std::string_view chords = "D3+A3+E4+F4:3 | D3+G3+B3+D4:3 | A2+E3+G3+C4:3 | C3+G3+C4+E4:3 | "
                                        "F2+C3+E3+A3:3 | G2+D3+G3+B3:3 | A2+E3+A3+C4:3 | A2+E3+G3+C#4:3";
    constexpr std::array<Step, 6> roll = {{{0.0f, 1.0f, 0},
                                           {0.5f, 1.0f, 1},
                                           {1.0f, 1.0f, 2},
                                           {1.5f, 1.0f, 3},
                                           {2.0f, 1.0f, 2},
                                           {2.5f, 1.0f, 1}}};
    song.Play(Figure(chords, form.beatsPerBar, roll, 3.0f), 0.36f, Harp(noise, harp));

    song.Play("D4+F4+A4:3 | D4+G4+B4:3 | C4+E4+A4:3 | C4+E4+G4:3 | "
              "C4+E4+A4:3 | B3+D4+G4:3 | C4+E4+A4:3 | C#4+E4+G4:3",
              0.10f, PadVoice(pad));

    song.Play("D2:3 | D2:3 | A2:3 | C3:3 | F2:3 | G2:3 | A2:3 | A2:3", 0.25f, BassVoice(bass, 0.7f));

    LoopMix melody(form);
    melody.Play("F5:2 E5 | D5:2 B4 | C5 E5 G5 | E5:3 | A5:2 G5 | G5 D5 B4 | C5:2 E5 | C#5:2 E5", 0.22f,
                MusicBox(3.0f));
    AddWithEcho(song, std::move(melody), 1.5f, 0.3f, 0.35f);

    return FinishSong(song, 0.85f, 0.35f);
}

// A livelier A minor: plucked eighths and a bass on every beat keep the witch flying; a soft
// kick and shaker give the pulse. E major at the end pulls back to A minor.
ClipData RunMusic()
{
    constexpr auto form = kRunForm;
    constexpr PluckTone harp{.ring = 0.9f, .damping = 0.3f, .brightness = 2600.0f};
    constexpr BassTone bass{.envelope = {.attack = 0.005f, .decay = 0.2f, .sustain = 0.4f, .release = 0.08f}};
    constexpr PadTone pad{.envelope = {.attack = 0.4f, .decay = 0.6f, .sustain = 0.7f, .release = 0.8f},
                          .detuneCents = 8.0f,
                          .cutoff = 1100.0f};

    Noise noise(23);
    LoopMix song(form);

    constexpr std::string_view chords = "A3+E4+A4+C5:4 | F3+C4+F4+A4:4 | C4+G4+C5+E5:4 | G3+D4+G4+B4:4 | "
                                        "A3+E4+A4+C5:4 | F3+C4+F4+A4:4 | D4+F4+A4+D5:4 | E3+B3+E4+G#4:4";
    constexpr std::array<Step, 8> ostinato = {{{0.0f, 0.5f, 0},
                                               {0.5f, 0.5f, 1},
                                               {1.0f, 0.5f, 2},
                                               {1.5f, 0.5f, 1},
                                               {2.0f, 0.5f, 3},
                                               {2.5f, 0.5f, 1},
                                               {3.0f, 0.5f, 2},
                                               {3.5f, 0.5f, 1}}};
    song.Play(Figure(chords, form.beatsPerBar, ostinato, 4.0f), 0.48f, Harp(noise, harp));

    // The bass plays each chord's root an octave down, on every beat.
    constexpr std::array<Step, 1> onTheBeat = {{{0.0f, 0.7f, 0, -12}}};
    song.Play(Figure(chords, form.beatsPerBar, onTheBeat, 1.0f), 0.30f, BassVoice(bass, 1.0f));

    constexpr std::array<Step, 1> heldChord = {{{0.0f, 4.0f, kWholeChord}}};
    song.Play(Figure(chords, form.beatsPerBar, heldChord, 4.0f), 0.1f, PadVoice(pad));

    LoopMix melody(form);
    melody.Play("A4 C5 E5:1.5 D5:0.5 | C5:2 A4 C5 | G4 C5 E5 G5 | F5:1.5 E5:0.5 D5:2 | "
                "E5 A5 G5 E5 | F5:2 E5 C5 | D5 F5 A5 F5 | E5:1.5 D5:0.5 B4 G#4",
                0.20f, MusicBox(1.8f));
    AddWithEcho(song, std::move(melody), 0.75f, 0.25f, 0.3f);

    Pulse(song, 0.0f, 2.0f, 0.38f, SoftKick());
    Pulse(song, 0.5f, 1.0f, 0.32f, ShakerHit(noise));

    return FinishSong(song, 0.6f, 0.22f);
}

// Mysterious E minor with a Phrygian F major for the cauldron's strangeness: glassy bells turn
// over a dark, slowly wavering pad while bubbles rise through the mix.
ClipData LabMusic()
{
    constexpr auto form = kLabForm;
    constexpr FmTone glass{
        .ratio = 4.0f, .index = 1.2f, .indexDecay = 0.12f, .decay = 0.45f, .attack = 0.003f};
    constexpr PadTone pad{.envelope = {.attack = 1.4f, .decay = 1.0f, .sustain = 0.8f, .release = 1.8f},
                          .detuneCents = 9.0f,
                          .cutoff = 750.0f,
                          .vibratoRate = 0.3f,
                          .vibratoCents = 6.0f};
    constexpr BassTone bass{.envelope = {.attack = 0.15f, .decay = 0.8f, .sustain = 0.6f, .release = 0.6f},
                            .body = 0.2f,
                            .cutoff = 500.0f};

    Noise noise(37);
    LoopMix song(form);

    constexpr std::string_view chords = "E4+B4+F#5+G5:4 | C4+G4+B4+E5:4 | A3+E4+B4+C5:4 | B3+F#4+A4+D#5:4 | "
                                        "E4+B4+F#5+G5:4 | F4+A4+C5+E5:4 | E4+B4+F#5+G5:4 | B3+F#4+A4+D#5:4";
    constexpr std::array<Step, 6> turn = {{{0.0f, 0.5f, 0},
                                           {0.5f, 0.5f, 2},
                                           {1.0f, 0.5f, 1},
                                           {1.5f, 0.5f, 3},
                                           {2.5f, 0.5f, 2},
                                           {3.0f, 0.5f, 1}}};
    song.Play(Figure(chords, form.beatsPerBar, turn, 4.0f), 0.13f, Glass(glass, 1.8f));

    song.Play("E3+B3+G4:4 | C3+G3+E4:4 | A2+E3+C4:4 | B2+F#3+D#4:4 | "
              "E3+B3+G4:4 | F3+C4+A4:4 | E3+B3+G4:4 | B2+F#3+A3+D#4:4",
              0.12f, PadVoice(pad));

    song.Play("E2:4 | C2:4 | A1:4 | B1:4 | E2:4 | F2:4 | E2:4 | B1:4", 0.21f, BassVoice(bass, 0.9f));

    // Bubbles on a sixteenth-note grid, pitched in E minor pentatonic so they stay in the key.
    constexpr std::array<float, 6> bubbleNotes = {76, 79, 81, 83, 86, 88};
    for (float beat = 0.0f; beat < static_cast<float>(form.Beats()); beat += 0.25f)
    {
        if (!noise.Chance(0.16f))
        {
            continue;
        }
        const float frequency = synth::MidiFrequency(bubbleNotes[noise.Index(bubbleNotes.size())]);
        song.Add(synth::Bubble(frequency, noise.Uniform(0.07f, 0.14f), noise.Uniform(1.4f, 2.0f)), beat,
                 noise.Uniform(0.14f, 0.34f));
    }

    LoopMix melody(form);
    melody.Play("-:2 B5:2 | G5:3 E5 | C6:2 B5:2 | A5:4 | -:2 G5:2 | A5:2 C6:2 | B5:3 G5 | F#5:2 D#5:2", 0.2f,
                MusicBox(3.0f));
    AddWithEcho(song, std::move(melody), 0.75f, 0.4f, 0.45f);

    return FinishSong(song, 0.9f, 0.4f);
}

// Cheerful F major: an oom-pah of bass and plucked chords under a skipping music-box tune.
ClipData ShopMusic()
{
    constexpr auto form = kShopForm;
    constexpr BassTone bass{.envelope = {.attack = 0.004f, .decay = 0.15f, .sustain = 0.4f, .release = 0.06f},
                            .body = 0.45f,
                            .cutoff = 900.0f};
    constexpr PluckTone stab{.ring = 0.35f, .damping = 0.25f, .brightness = 3000.0f};

    Noise noise(41);
    LoopMix song(form);

    // Root and fifth of each chord, alternating on the beat.
    constexpr std::string_view bassChords =
        "F2+C3:4 | D2+A2:4 | Bb1+F2:4 | C2+G2:4 | F2+C3:4 | A1+E2:4 | Bb1+F2:4 | C2+G2:4";
    constexpr std::array<Step, 4> oom = {
        {{0.0f, 0.5f, 0}, {1.0f, 0.5f, 1}, {2.0f, 0.5f, 0}, {3.0f, 0.5f, 1}}};
    song.Play(Figure(bassChords, form.beatsPerBar, oom, 4.0f), 0.42f, BassVoice(bass, 1.0f));

    constexpr std::string_view chords = "F4+A4+C5:4 | D4+F4+A4:4 | Bb3+D4+F4:4 | C4+E4+G4:4 | "
                                        "F4+A4+C5:4 | A3+C4+E4:4 | Bb3+D4+F4:4 | C4+E4+G4+Bb4:4";
    constexpr std::array<Step, 4> pah = {{{0.5f, 0.25f, kWholeChord},
                                          {1.5f, 0.25f, kWholeChord},
                                          {2.5f, 0.25f, kWholeChord},
                                          {3.5f, 0.25f, kWholeChord}}};
    song.Play(Figure(chords, form.beatsPerBar, pah, 4.0f), 0.5f, Harp(noise, stab));

    LoopMix melody(form);
    melody.Play("C5:0.5 D5:0.5 F5 A5 G5:0.5 F5:0.5 | D5 F5 A5:2 | G5:0.5 F5:0.5 D5 Bb4 D5 | C5 E5 G5:2 | "
                "A5:0.5 G5:0.5 F5 C5 F5 | E5 C5 A4:2 | Bb4 D5 F5 D5 | E5 G5 Bb5 G5:0.5 E5:0.5",
                0.22f, MusicBox(1.6f));
    AddWithEcho(song, std::move(melody), 0.5f, 0.2f, 0.25f);

    Pulse(song, 0.0f, 2.0f, 0.4f, SoftKick());
    Pulse(song, 0.5f, 0.5f, 0.22f, ShakerHit(noise));

    return FinishSong(song, 0.55f, 0.2f);
}

// Proud, warm B-flat major: a broad pad and a stepping bass carry a singing bell tune, with a
// soft drum on each bar like a distant timpani.
ClipData AchievementsMusic()
{
    constexpr auto form = kAchievementsForm;
    constexpr PadTone pad{.envelope = {.attack = 0.25f, .decay = 0.6f, .sustain = 0.75f, .release = 0.9f},
                          .detuneCents = 6.0f,
                          .cutoff = 1500.0f,
                          .vibratoRate = 4.5f,
                          .vibratoCents = 3.0f};
    constexpr BassTone bass{.envelope = {.attack = 0.01f, .decay = 0.4f, .sustain = 0.6f, .release = 0.15f},
                            .body = 0.35f,
                            .cutoff = 700.0f};
    constexpr PluckTone harp{.ring = 1.6f, .damping = 0.45f, .brightness = 2000.0f};
    // An FM tone with the modulator at the note itself: warm and round, like a soft horn.
    constexpr FmTone horn{.ratio = 1.0f,
                          .index = 1.6f,
                          .indexDecay = 0.35f,
                          .decay = 0.9f,
                          .attack = 0.01f,
                          .vibratoRate = 5.0f,
                          .vibratoDepth = 0.002f};

    Noise noise(53);
    LoopMix song(form);

    song.Play("Bb3+D4+F4:4 | A3+C4+F4:4 | G3+Bb3+D4:4 | G3+Bb3+Eb4:4 | "
              "F3+Bb3+D4:4 | G3+Bb3+Eb4:4 | A3+C4+F4:4 | A3+C4+Eb4+F4:4",
              0.16f, PadVoice(pad));

    song.Play(
        "Bb2:2 F2:2 | A2:2 F2:2 | G2:2 D2:2 | Eb2:2 Bb2:2 | D2:2 F2:2 | Eb2:2 G2:2 | F2:2 C3:2 | F2:2 A2:2",
        0.24f, BassVoice(bass, 0.85f));

    constexpr std::string_view chords = "Bb3+D4+F4:4 | A3+C4+F4:4 | G3+Bb3+D4:4 | G3+Bb3+Eb4:4 | "
                                        "F3+Bb3+D4:4 | G3+Bb3+Eb4:4 | A3+C4+F4:4 | A3+C4+Eb4:4";
    constexpr std::array<Step, 4> rise = {
        {{0.0f, 1.0f, 0}, {1.0f, 1.0f, 1}, {2.0f, 1.0f, 2}, {3.0f, 1.0f, 3}}};
    song.Play(Figure(chords, form.beatsPerBar, rise, 4.0f), 0.36f, Harp(noise, harp));

    LoopMix melody(form);
    constexpr std::string_view tune = "F5:2 D5 F5 | A5:2 F5:2 | G5 A5 Bb5:2 | G5:3 Eb5 | "
                                      "F5:2 D5 F5 | G5:2 Bb5:2 | A5 G5 F5 Eb5 | D5:2 C5:2";
    melody.Play(tune, 0.2f, Glass(horn, 2.2f));
    melody.Play(tune, 0.07f, MusicBox(2.0f));
    AddWithEcho(song, std::move(melody), 1.0f, 0.25f, 0.3f);

    Pulse(song, 0.0f, 4.0f, 0.32f, [] { return synth::Thump(0.6f, 110.0f, 62.0f, 0.16f); });

    return FinishSong(song, 0.75f, 0.3f);
}

// A light, upbeat C major jingle for under the advert: bouncing octave bass, a kick on every
// beat, hand claps and a chirpy plucked tune.
ClipData AdvertMusic()
{
    constexpr auto form = kAdvertForm;
    constexpr BassTone bass{.envelope = {.attack = 0.003f, .decay = 0.1f, .sustain = 0.35f, .release = 0.05f},
                            .body = 0.5f,
                            .cutoff = 1100.0f};
    constexpr PluckTone stab{.ring = 0.3f, .damping = 0.2f, .brightness = 3500.0f};
    constexpr PluckTone lead{.ring = 0.6f, .damping = 0.12f, .brightness = 5000.0f};

    Noise noise(67);
    LoopMix song(form);

    constexpr std::array<Step, 2> bounce = {{{0.0f, 0.3f, 0}, {0.5f, 0.3f, 1}}};
    song.Play(Figure("C3+C4:4 | G2+G3:4 | A2+A3:4 | F2+F3:2 G2+G3:2", form.beatsPerBar, bounce, 1.0f), 0.25f,
              BassVoice(bass, 1.0f));

    constexpr std::array<Step, 4> stabs = {{{0.5f, 0.25f, kWholeChord},
                                            {1.5f, 0.25f, kWholeChord},
                                            {2.5f, 0.25f, kWholeChord},
                                            {3.5f, 0.25f, kWholeChord}}};
    constexpr std::string_view chords = "C4+E4+G4:4 | B3+D4+G4:4 | C4+E4+A4:4 | A3+C4+F4:2 B3+D4+G4:2";
    song.Play(Figure(chords, form.beatsPerBar, stabs, 4.0f), 0.38f, Harp(noise, stab));

    LoopMix melody(form);
    constexpr std::string_view tune =
        "E5:0.5 G5:0.5 C6 G5:0.5 E5:0.5 G5 | D5:0.5 G5:0.5 B5 A5:0.5 G5:0.5 D5 | "
        "C5:0.5 E5:0.5 A5 G5:0.5 E5:0.5 C5 | A5 F5 G5:0.5 A5:0.5 B5";
    melody.Play(tune, 0.63f, Harp(noise, lead));
    melody.Play(tune, 0.1f, MusicBox(1.0f));
    AddWithEcho(song, std::move(melody), 0.5f, 0.2f, 0.2f);

    Pulse(song, 0.0f, 1.0f, 0.28f, SoftKick());
    Pulse(song, 1.0f, 2.0f, 0.54f, HandClap(noise));
    Pulse(song, 0.5f, 1.0f, 0.22f, ShakerHit(noise));

    return FinishSong(song, 0.5f, 0.15f);
}

} // namespace moonbrew::music
