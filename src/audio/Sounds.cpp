#include "audio/Sounds.h"

#include "audio/Instruments.h"
#include "audio/Music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

namespace moonbrew
{

namespace
{

using synth::Bell;
using synth::Decay;
using synth::FmBell;
using synth::FmTone;
using synth::LowPass;
using synth::MixInto;
using synth::Noise;
using synth::NoteFrequency;
using synth::Oscillator;
using synth::Partial;
using synth::Reverb;
using synth::SampleCount;
using synth::Samples;
using synth::Sine;
using synth::StateVariableFilter;
using synth::Sweep;
using synth::TimeOf;
using synth::Wave;

constexpr auto kOneShot = synth::Playback::OneShot;

Samples Silence(float seconds)
{
    return Samples(SampleCount(seconds), 0.0f);
}

// Adds `sound` starting `at` seconds into `out`.
void Place(Samples& out, const Samples& sound, float at, float gain)
{
    MixInto(out, sound, SampleCount(at), gain, kOneShot);
}

// Which output of the state-variable filter to take.
enum class FilterOutput
{
    Low,
    Band,
    High,
};

// Noise shaped by a resonant filter whose cutoff glides from `from` to `to`, under an
// exponential decay: the raw material of bursts, whooshes and splashes.
Samples FilteredNoise(float seconds, float from, float to, float resonance, FilterOutput take, float decay,
                      Noise& noise)
{
    Samples out(SampleCount(seconds));
    StateVariableFilter filter(from, resonance);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        filter.SetCutoff(Sweep(from, to, t, seconds));
        const auto output = filter.Process(noise.Next());
        const float value = take == FilterOutput::Low    ? output.low
                            : take == FilterOutput::Band ? output.band
                                                         : output.high;
        out[i] = Decay(t, decay) * value;
    }
    return out;
}

// ---- Berries --------------------------------------------------------------------------------

// Harmonic partials that die quickly: a clear, short ring.
constexpr std::array<Partial, 3> kBerryChime = {
    {{1.0f, 1.0f, 0.11f}, {2.0f, 0.3f, 0.06f}, {3.0f, 0.14f, 0.035f}}};

// Two quick strokes rising a fifth, A5 then E6: bright and pleased.
ClipData BerryGood(float length)
{
    Samples out = Silence(length);
    Place(out, Bell(NoteFrequency("A5"), length, kBerryChime), 0.0f, 0.6f);
    Place(out, Bell(NoteFrequency("E6"), length, kBerryChime), 0.06f, 0.8f);
    synth::AddReverb(out, Reverb(0.3f, 0.7f), 0.15f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// Two saws a semitone apart beat sourly against each other; both fall by more than an octave
// while a resonant low-pass closes, with a fast flutter on top for the buzz.
ClipData BerryBad(float length)
{
    Samples out = Silence(length);
    Oscillator low(Wave::Saw);
    Oscillator high(Wave::Saw, 0.5f);
    StateVariableFilter filter(2400.0f, 2.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        const float pitch = Sweep(330.0f, 140.0f, t, length);
        const float raw = 0.5f * (low.Next(pitch) + high.Next(pitch * 1.06f));
        const float flutter = 1.0f - 0.35f * (0.5f + 0.5f * Sine(28.0f * t));
        filter.SetCutoff(Sweep(2600.0f, 450.0f, t, length));
        const float envelope = std::min(t / 0.006f, 1.0f) * Decay(t, 0.13f);
        out[i] = envelope * flutter * filter.Process(raw).low;
    }
    return synth::FinishOneShot(std::move(out));
}

// ---- Crash, death, explosion ------------------------------------------------------------------

// A falling low thump for the body of the hit, a dull knock and a burst of crackles above it.
ClipData Crash(float length)
{
    Noise noise(101);
    Samples out = Silence(length);
    Place(out, synth::Thump(0.6f, 120.0f, 38.0f, 0.12f), 0.0f, 1.0f);
    Place(out, FilteredNoise(0.3f, 900.0f, 250.0f, 0.7f, FilterOutput::Low, 0.06f, noise), 0.0f, 1.4f);
    Place(out, FilteredNoise(0.25f, 4000.0f, 1500.0f, 0.8f, FilterOutput::Band, 0.03f, noise), 0.0f, 0.4f);

    // Crackles: sparse clicks that thin out, rung through a band-pass so they snap, not tick.
    Samples crackle = Silence(0.7f);
    for (std::size_t i = 0; i < crackle.size(); ++i)
    {
        const float density = 0.012f * Decay(TimeOf(i), 0.15f);
        if (noise.Chance(density))
        {
            crackle[i] = noise.Next();
        }
    }
    StateVariableFilter ring(3200.0f, 1.2f);
    const auto snap = [&](float x)
    {
        return ring.Process(x).band;
    };
    synth::Process(crackle, snap, kOneShot);
    synth::SoftenHighs(crackle, 7000.0f, kOneShot);
    Place(out, crackle, 0.01f, 3.0f);

    synth::AddReverb(out, Reverb(0.35f, 0.4f), 0.15f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// Energy ran out: a whoosh of wind falling in pitch, over a wobbling tone that slides down two
// octaves as the witch drops.
ClipData WitchDie(float length)
{
    Noise noise(113);
    Samples out = Silence(length);

    Samples whoosh = FilteredNoise(length, 2600.0f, 260.0f, 1.6f, FilterOutput::Band, 10.0f, noise);
    for (std::size_t i = 0; i < whoosh.size(); ++i)
    {
        const float t = TimeOf(i);
        whoosh[i] *= t < 0.15f ? t / 0.15f : Decay(t - 0.15f, 0.35f);
    }
    synth::SoftenHighs(whoosh, 6000.0f, kOneShot);
    Place(out, whoosh, 0.0f, 1.0f);

    Samples tone = Silence(length);
    Oscillator wave(Wave::Triangle);
    LowPass soften(2500.0f);
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        const float t = TimeOf(i);
        const float wobble = 1.0f + (0.01f + 0.04f * t) * Sine(7.0f * t);
        const float fade = 1.0f - t / length;
        tone[i] = std::min(t / 0.02f, 1.0f) * fade * fade *
                  soften.Process(wave.Next(Sweep(700.0f, 175.0f, t, length) * wobble));
    }
    Place(out, tone, 0.0f, 0.5f);

    synth::AddReverb(out, Reverb(0.5f, 0.5f), 0.2f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// A magical burst: a round pop and a flash of noise, then a shower of high pings scattered
// through the tail, thinning out as they fall.
ClipData Explosion(float length)
{
    Noise noise(127);
    Samples out = Silence(length);
    Place(out, synth::Thump(0.4f, 190.0f, 50.0f, 0.06f), 0.0f, 1.0f);
    Place(out, FilteredNoise(0.5f, 5000.0f, 350.0f, 0.9f, FilterOutput::Low, 0.1f, noise), 0.0f, 0.8f);

    constexpr std::array<Partial, 2> spark = {{{1.0f, 1.0f, 0.07f}, {2.76f, 0.3f, 0.03f}}};
    constexpr std::array<std::string_view, 6> sparkNotes = {"E6", "G6", "A6", "B6", "D7", "E7"};
    for (int i = 0; i < 18; ++i)
    {
        const float u = noise.Uniform(0.0f, 1.0f);
        const float at = 0.05f + 0.6f * u * u;
        const std::string_view note = sparkNotes[noise.Index(sparkNotes.size())];
        Place(out, Bell(NoteFrequency(note), 0.25f, spark), at, 0.22f * (1.0f - u));
    }
    synth::AddReverb(out, Reverb(0.55f, 0.7f), 0.25f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// ---- Potions --------------------------------------------------------------------------------

// Each potion's sparkle: its notes (played upwards), how far apart they fall, and the voice.
enum class SparkleVoice
{
    Chime, // sine bells: cool and clear
    Flame, // a brassy FM tone: warm and fiery
    Leaf,  // plucked: woody, of the earth
    Sun,   // a filtered square: bright and chirpy
    Night, // an inharmonic, wavering FM glass: strange
};

struct PotionColour
{
    std::array<std::string_view, 6> notes;
    float spacing = 0.06f;
    SparkleVoice voice = SparkleVoice::Chime;
    std::uint32_t seed = 1;
};

constexpr PotionColour kBluePotion{.notes = {"C6", "E6", "G6", "B6", "C7", "E7"},
                                   .spacing = 0.07f,
                                   .voice = SparkleVoice::Chime,
                                   .seed = 201};
constexpr PotionColour kRedPotion{.notes = {"A5", "C6", "E6", "A6", "C7", "E7"},
                                  .spacing = 0.045f,
                                  .voice = SparkleVoice::Flame,
                                  .seed = 202};
constexpr PotionColour kGreenPotion{.notes = {"D6", "E6", "G6", "A6", "B6", "D7"},
                                    .spacing = 0.06f,
                                    .voice = SparkleVoice::Leaf,
                                    .seed = 203};
constexpr PotionColour kYellowPotion{
    .notes = {"F6", "A6", "C7", "F6", "A6", "C7"}, .spacing = 0.05f, .voice = SparkleVoice::Sun, .seed = 204};
// A whole-tone run: no key to settle in, so it sounds uncanny.
constexpr PotionColour kVioletPotion{.notes = {"C6", "D6", "E6", "F#6", "G#6", "A#6"},
                                     .spacing = 0.08f,
                                     .voice = SparkleVoice::Night,
                                     .seed = 205};

constexpr std::array<Partial, 3> kChimeSparkle = {
    {{1.0f, 1.0f, 0.35f}, {2.0f, 0.2f, 0.15f}, {3.0f, 0.08f, 0.08f}}};
constexpr FmTone kFlameSparkle{
    .ratio = 1.41f, .index = 2.0f, .indexDecay = 0.08f, .decay = 0.25f, .attack = 0.003f};
constexpr synth::PluckTone kLeafSparkle{.ring = 0.6f, .damping = 0.2f, .brightness = 6000.0f};
constexpr FmTone kNightSparkle{.ratio = 3.5f,
                               .index = 1.0f,
                               .indexDecay = 0.2f,
                               .decay = 0.4f,
                               .attack = 0.004f,
                               .vibratoRate = 6.0f,
                               .vibratoDepth = 0.006f};

Samples SunTone(float frequency, float seconds)
{
    Samples out(SampleCount(seconds));
    Oscillator square(Wave::Square);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        out[i] = Decay(TimeOf(i), 0.12f) * square.Next(frequency);
    }
    synth::SoftenHighs(out, 5000.0f, kOneShot);
    synth::FadeOut(out, 0.01f);
    return out;
}

Samples SparkleNote(SparkleVoice voice, float frequency, float seconds, Noise& noise)
{
    switch (voice)
    {
    case SparkleVoice::Chime:
        return Bell(frequency, seconds, kChimeSparkle);
    case SparkleVoice::Flame:
        return FmBell(frequency, seconds, kFlameSparkle);
    case SparkleVoice::Leaf:
        return synth::Pluck(frequency, seconds, kLeafSparkle, noise);
    case SparkleVoice::Sun:
        return SunTone(frequency, seconds);
    case SparkleVoice::Night:
        return FmBell(frequency, seconds, kNightSparkle);
    }
    return {};
}

// Two swallows: low bubbles of the throat with a little wet noise.
Samples Gulp(Noise& noise)
{
    Samples out = Silence(0.36f);
    Place(out, synth::Bubble(150.0f, 0.13f, 1.9f), 0.0f, 1.0f);
    Place(out, FilteredNoise(0.08f, 600.0f, 400.0f, 1.5f, FilterOutput::Band, 0.025f, noise), 0.0f, 0.5f);
    Place(out, synth::Bubble(135.0f, 0.14f, 2.0f), 0.18f, 0.9f);
    Place(out, FilteredNoise(0.08f, 550.0f, 350.0f, 1.5f, FilterOutput::Band, 0.025f, noise), 0.18f, 0.45f);
    LowPass throat(1200.0f);
    const auto muffled = [&](float x)
    {
        return throat.Process(x);
    };
    synth::Process(out, muffled, kOneShot);
    return out;
}

ClipData Potion(float length, const PotionColour& colour)
{
    constexpr float kSparkleStart = 0.4f;
    Noise noise(colour.seed);
    Samples out = Silence(length);
    Place(out, Gulp(noise), 0.0f, 0.7f);

    Samples sparkle = Silence(length - kSparkleStart);
    for (std::size_t n = 0; n < colour.notes.size(); ++n)
    {
        const float at = static_cast<float>(n) * colour.spacing;
        const float voiceGain = colour.voice == SparkleVoice::Leaf ? 0.3f : 0.18f;
        const float gain = voiceGain * (1.0f - 0.08f * static_cast<float>(n));
        const float frequency = NoteFrequency(colour.notes[n]);
        Place(sparkle, SparkleNote(colour.voice, frequency, 0.8f, noise), at, gain);
    }
    synth::SoftenHighs(sparkle, 9000.0f, kOneShot);
    synth::AddReverb(sparkle, Reverb(0.6f, 0.75f), 0.35f, kOneShot);
    Place(out, sparkle, kSparkleStart, 1.0f);
    return synth::FinishOneShot(std::move(out));
}

// ---- Cauldron -------------------------------------------------------------------------------

// A drop into liquid: a small knock as it strikes, the rising "plop" of the cavity it leaves,
// then two little bubbles.
ClipData CauldronDrop(float length)
{
    Noise noise(301);
    Samples out = Silence(length);
    Place(out, synth::Thump(0.15f, 240.0f, 130.0f, 0.025f), 0.0f, 0.35f);
    Place(out, FilteredNoise(0.06f, 1800.0f, 900.0f, 1.0f, FilterOutput::Band, 0.015f, noise), 0.0f, 0.25f);
    Place(out, synth::Bubble(480.0f, 0.1f, 2.4f), 0.012f, 1.0f);
    Place(out, synth::Bubble(820.0f, 0.05f, 1.6f), 0.15f, 0.35f);
    Place(out, synth::Bubble(650.0f, 0.06f, 1.7f), 0.23f, 0.25f);
    synth::AddReverb(out, Reverb(0.3f, 0.5f), 0.2f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// A bubbling loop: bubbles of many sizes scattered around the loop (those that run past its end
// come back in at its start) over a low rumble of the boil.
ClipData CauldronBoil(float length)
{
    constexpr auto kLoop = synth::Playback::Loop;
    Noise noise(307);
    Samples out = Silence(length);
    for (int i = 0; i < 36; ++i)
    {
        const float at = noise.Uniform(0.0f, length);
        const float frequency = noise.Uniform(170.0f, 650.0f);
        const Samples bubble =
            synth::Bubble(frequency, noise.Uniform(0.04f, 0.12f), noise.Uniform(1.3f, 2.1f));
        MixInto(out, bubble, SampleCount(at) % out.size(), noise.Uniform(0.25f, 0.7f), kLoop);
    }

    Samples rumble = Silence(length);
    for (float& sample : rumble)
    {
        sample = noise.Next();
    }
    synth::SoftenHighs(rumble, 160.0f, kLoop);
    MixInto(out, rumble, 0, 2.0f, kLoop);

    synth::AddReverb(out, Reverb(0.3f, 0.4f), 0.15f, kLoop);
    return synth::FinishLoop(std::move(out), 0.12f, synth::kEffectPeak);
}

// ---- Interface and rewards --------------------------------------------------------------------

// A soft tick: a short falling blip with a breath of noise, rounded off by a low-pass.
ClipData Click(float length)
{
    Noise noise(401);
    Samples out = Silence(length);
    float phase = 0.0f;
    LowPass soften(5000.0f);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        const float blip = Decay(t, 0.008f) * Sine(phase);
        const float tick = 0.3f * Decay(t, 0.002f) * noise.Next();
        out[i] = soften.Process(blip + tick);
        phase = synth::AdvancePhase(phase, Sweep(1900.0f, 1100.0f, t, 0.012f) * synth::kSampleDuration);
    }
    return synth::FinishOneShot(std::move(out), 0.6f);
}

// Rising C major arpeggio, then a ringing chord with a high sparkle: a small "well done".
ClipData Reward(float length)
{
    constexpr synth::PluckTone harp{.ring = 0.9f, .damping = 0.25f, .brightness = 4000.0f};
    Noise noise(501);
    Samples out = Silence(length);
    // Each note on a harp doubled by a music box.
    const auto note = [&](std::string_view name, float at, float gain)
    {
        const float frequency = NoteFrequency(name);
        Place(out, synth::Pluck(frequency, 0.9f, harp, noise), at, gain);
        Place(out, Bell(frequency, 0.9f, synth::kMusicBox), at, 0.6f * gain);
    };
    note("E5", 0.0f, 0.5f);
    note("G5", 0.09f, 0.5f);
    note("C6", 0.18f, 0.55f);
    note("E6", 0.32f, 0.45f);
    note("G6", 0.32f, 0.4f);
    note("C7", 0.32f, 0.35f);
    Place(out, Bell(NoteFrequency("E7"), 0.6f, synth::kChime), 0.45f, 0.12f);
    synth::SoftenHighs(out, 10000.0f, kOneShot);
    synth::AddReverb(out, Reverb(0.45f, 0.7f), 0.25f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// A coin's "cha-ching": a quick two-note ding (B5 up to E6) and coins clinking after it.
ClipData Purchase(float length)
{
    Noise noise(601);
    Samples out = Silence(length);
    Place(out, SunTone(NoteFrequency("B5"), 0.08f), 0.0f, 0.35f);
    Place(out, SunTone(NoteFrequency("E6"), 0.5f), 0.08f, 0.4f);

    constexpr std::array<Partial, 3> coin = {
        {{1.0f, 1.0f, 0.09f}, {2.32f, 0.5f, 0.06f}, {4.25f, 0.2f, 0.03f}}};
    constexpr std::array<float, 5> clinks = {0.16f, 0.26f, 0.33f, 0.45f, 0.58f};
    for (std::size_t i = 0; i < clinks.size(); ++i)
    {
        const float gain = 0.3f * (1.0f - 0.12f * static_cast<float>(i));
        Place(out, Bell(noise.Uniform(1900.0f, 2700.0f), 0.3f, coin), clinks[i], gain);
    }
    synth::SoftenHighs(out, 9000.0f, kOneShot);
    synth::AddReverb(out, Reverb(0.35f, 0.7f), 0.18f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// A medal lights up: a bright ding over a softer note an octave or so below, its partials nearly
// harmonic so it rings sweet rather than clangy. The three medals ring C, E and G of one chord, so
// coins lighting together on the achievements board sound as one; gold adds a rising sparkle.
struct MedalVoice
{
    std::string_view ding;
    std::string_view under;
    bool sparkle = false;
};

constexpr MedalVoice kBronzeMedal{"C6", "C5"};
constexpr MedalVoice kSilverMedal{"E6", "G5"};
constexpr MedalVoice kGoldMedal{"G6", "C6", true};

ClipData Medal(float length, const MedalVoice& voice)
{
    constexpr std::array<Partial, 5> ding = {{{1.0f, 1.0f, 0.22f},
                                              {2.0f, 0.5f, 0.12f},
                                              {3.0f, 0.25f, 0.07f},
                                              {4.2f, 0.15f, 0.04f},
                                              {5.4f, 0.08f, 0.03f}}};
    Samples out = Silence(length);
    Place(out, Bell(NoteFrequency(voice.ding), length, ding), 0.0f, 0.8f);
    Place(out, Bell(NoteFrequency(voice.under), length, ding), 0.0f, 0.35f);
    if (voice.sparkle)
    {
        constexpr std::array<std::string_view, 3> rising = {"C7", "E7", "G7"};
        for (std::size_t n = 0; n < rising.size(); ++n)
        {
            Place(out, Bell(NoteFrequency(rising[n]), 0.3f, synth::kChime),
                  0.08f + 0.06f * static_cast<float>(n), 0.14f);
        }
    }
    synth::AddReverb(out, Reverb(0.45f, 0.8f), 0.22f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// A page of thick paper turning: a swish of noise that brightens as the page lifts and swings
// over, then the soft flap of it landing on the others.
ClipData PageTurn(float length)
{
    Noise noise(701);
    Samples out = Silence(length);
    constexpr float kSwish = 0.2f;
    Samples swish = FilteredNoise(kSwish, 700.0f, 3600.0f, 0.8f, FilterOutput::Band, 10.0f, noise);
    for (std::size_t i = 0; i < swish.size(); ++i)
    {
        // Swells in as the page lifts, fades as it falls.
        const float t = TimeOf(i);
        swish[i] *= std::min(t / 0.08f, 1.0f) * std::max(1.0f - t / kSwish, 0.0f);
    }
    Place(out, swish, 0.0f, 0.9f);
    Place(out, FilteredNoise(0.07f, 2000.0f, 600.0f, 1.0f, FilterOutput::Low, 0.02f, noise), 0.17f, 0.5f);
    Place(out, synth::Thump(0.08f, 170.0f, 110.0f, 0.02f), 0.17f, 0.2f);
    synth::AddReverb(out, Reverb(0.2f, 0.5f), 0.1f, kOneShot);
    return synth::FinishOneShot(std::move(out), 0.5f);
}

// A new best distance: a short rising fanfare (G5 C6 E6) landing on a held G6 with a chime
// above it, brighter and longer than the reward's arpeggio.
ClipData NewBest(float length)
{
    Samples out = Silence(length);
    constexpr std::array<std::string_view, 3> rise = {"G5", "C6", "E6"};
    for (std::size_t i = 0; i < rise.size(); ++i)
        Place(out, SunTone(NoteFrequency(rise[i]), 0.14f), 0.11f * static_cast<float>(i), 0.35f);
    Place(out, SunTone(NoteFrequency("G6"), 0.7f), 0.33f, 0.4f);
    Place(out, SunTone(NoteFrequency("C6"), 0.7f), 0.33f, 0.25f);
    Place(out, Bell(NoteFrequency("G7"), 0.6f, synth::kChime), 0.4f, 0.1f);
    synth::SoftenHighs(out, 9000.0f, kOneShot);
    synth::AddReverb(out, Reverb(0.45f, 0.75f), 0.22f, kOneShot);
    return synth::FinishOneShot(std::move(out));
}

// ---- The table of every clip ----------------------------------------------------------------

// Adapters giving every clip the table's shape: made from its length.
ClipData BluePotion(float length)
{
    return Potion(length, kBluePotion);
}

ClipData RedPotion(float length)
{
    return Potion(length, kRedPotion);
}

ClipData GreenPotion(float length)
{
    return Potion(length, kGreenPotion);
}

ClipData YellowPotion(float length)
{
    return Potion(length, kYellowPotion);
}

ClipData VioletPotion(float length)
{
    return Potion(length, kVioletPotion);
}

ClipData BronzeMedal(float length)
{
    return Medal(length, kBronzeMedal);
}

ClipData SilverMedal(float length)
{
    return Medal(length, kSilverMedal);
}

ClipData GoldMedal(float length)
{
    return Medal(length, kGoldMedal);
}

// A song's length comes from its form (tempo, metre, bars), which the table reads directly.
ClipData AdvertSong(float)
{
    return music::AdvertMusic();
}

ClipData MenuSong(float)
{
    return music::MenuMusic();
}

ClipData RunSong(float)
{
    return music::RunMusic();
}

ClipData LabSong(float)
{
    return music::LabMusic();
}

ClipData ShopSong(float)
{
    return music::ShopMusic();
}

ClipData AchievementsSong(float)
{
    return music::AchievementsMusic();
}

struct Recipe
{
    std::string_view name;
    float length;
    ClipData (*make)(float length);
    ClipKind kind = ClipKind::Effect;
};

constexpr std::array kRecipes = {
    Recipe{"berry_good", 0.35f, BerryGood},
    Recipe{"berry_bad", 0.35f, BerryBad},
    Recipe{"crash", 0.8f, Crash},
    Recipe{"witch_die", 1.2f, WitchDie},
    Recipe{"explosion", 0.9f, Explosion},
    Recipe{"potion_blue", 1.5f, BluePotion},
    Recipe{"potion_red", 1.5f, RedPotion},
    Recipe{"potion_green", 1.5f, GreenPotion},
    Recipe{"potion_yellow", 1.5f, YellowPotion},
    Recipe{"potion_violet", 1.5f, VioletPotion},
    Recipe{"cauldron_drop", 0.4f, CauldronDrop},
    Recipe{"cauldron_boil", 2.0f, CauldronBoil},
    Recipe{"click", 0.06f, Click},
    Recipe{"page_turn", 0.35f, PageTurn},
    Recipe{"reward", 1.2f, Reward},
    Recipe{"purchase", 0.9f, Purchase},
    Recipe{"medal_bronze", 0.5f, BronzeMedal},
    Recipe{"medal_silver", 0.5f, SilverMedal},
    Recipe{"medal_gold", 0.7f, GoldMedal},
    Recipe{"new_best", 1.3f, NewBest},
    Recipe{"ad_music", music::kAdvertForm.Seconds(), AdvertSong, ClipKind::Song},
    Recipe{"music_menu", music::kMenuForm.Seconds(), MenuSong, ClipKind::Song},
    Recipe{"music_run", music::kRunForm.Seconds(), RunSong, ClipKind::Song},
    Recipe{"music_lab", music::kLabForm.Seconds(), LabSong, ClipKind::Song},
    Recipe{"music_shop", music::kShopForm.Seconds(), ShopSong, ClipKind::Song},
    Recipe{"music_achievements", music::kAchievementsForm.Seconds(), AchievementsSong, ClipKind::Song},
};

} // namespace

void RegisterSounds(AudioLibrary& library)
{
    for (const Recipe& recipe : kRecipes)
    {
        library.Register(
            std::string(recipe.name), recipe.length, [recipe] { return recipe.make(recipe.length); },
            recipe.kind);
    }
}

} // namespace moonbrew
