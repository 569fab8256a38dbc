/*
 * Checks the sound building blocks from the bottom up: note names and pitch, oscillators, noise
 * and envelopes, then filters, echo, reverb, mixing and finishing, and last whole instrument
 * voices. Filters and effects are fed signals whose outcome is known beforehand, a steady sine to
 * read a gain or a single click to see where its repeats land. SteadyGain, Energy and
 * MeasuredPitch boil long runs of samples down to one number that a test can bound. The voice
 * tests walk the list from Voices, so a voice added there is checked both for tuning and for
 * silent ends.
 */
#include "audio/Synth.h"
#include "audio/Instruments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace moonbrew::synth
{
namespace
{

// Note names are checked when the program is compiled.
static_assert(NoteNumber("A4") == 69);
// NoteNumber has to stay constexpr for these to build. An exception reached during constant
// evaluation is a compile error, so a misspelt note in a constant expression stops the build.
static_assert(NoteNumber("C4") == 60);

TEST(Synth, NoteNamesGiveMidiNumbers)
{
    struct Case
    {
        std::string_view name;
        int midi;
    };
    // An accidental may cross into the neighbouring letter or octave: Cb4 is 59, the same key as
    // B3, and E#4 is 65. The -1 is not a MIDI number but marks a name that must throw.
    const Case cases[] = {{"C4", 60},  {"A4", 69},  {"C#4", 61}, {"Db4", 61}, {"B3", 59},
                          {"Cb4", 59}, {"E#4", 65}, {"A0", 21},  {"C-", -1}};
    for (const Case& c : cases)
    {
        if (c.midi < 0)
        {
            EXPECT_THROW(NoteNumber(c.name), std::invalid_argument) << c.name;
            continue;
        }
        EXPECT_EQ(NoteNumber(c.name), c.midi) << c.name;
    }
}

TEST(Synth, BadNoteNamesAreRejected)
{
    // In turn: nothing at all, no octave, a letter past G, lower case, the octave first, a
    // two-digit octave, mixed accidentals, a doubled sharp, and a letter where the octave belongs.
    for (const std::string_view name : {"", "C", "H4", "c4", "4C", "C10", "C#b4", "C##4", "Cx"})
    {
        EXPECT_THROW(NoteNumber(name), std::invalid_argument) << "'" << name << "'";
    }
}

TEST(Synth, NoteFrequenciesFollowEqualTemperament)
{
    struct Case
    {
        std::string_view name;
        float hertz;
    };
    const Case cases[] = {
        {"A4", 440.0f}, {"A5", 880.0f}, {"A2", 110.0f}, {"C4", 261.6256f}, {"E6", 1318.510f}};
    for (const Case& c : cases)
    {
        // The tolerance is a fraction of the pitch, so low and high notes are held to the same
        // accuracy: 0.0044 Hz at A4, 0.0011 Hz at A2.
        EXPECT_NEAR(NoteFrequency(c.name), c.hertz, c.hertz * 1e-5f) << c.name;
    }
}

TEST(Synth, SineMatchesTheSineFunctionForAnyPhase)
{
    // Phase counts cycles, not radians, so 1.0 must match 0.0 and -0.25 must match 0.75. The
    // negative phases catch wrapping by truncation, which would leave them below zero.
    for (const float phase : {0.0f, 0.1f, 0.25f, 0.5f, 0.77f, 0.999f, 1.0f, 3.3f, -0.25f, -7.6f})
    {
        EXPECT_NEAR(Sine(phase), std::sin(2.0 * 3.14159265358979 * phase), 2e-5) << phase;
    }
}

TEST(Synth, OscillatorsStayWithinRangeAndCentred)
{
    for (const Wave wave : {Wave::Sine, Wave::Triangle, Wave::Saw, Wave::Square})
    {
        Oscillator oscillator(wave);
        double sum = 0.0;
        float peak = 0.0f;
        // 441 Hz for one second: a whole number of cycles.
        for (int i = 0; i < kSampleRate; ++i)
        {
            const float value = oscillator.Next(441.0f);
            sum += value;
            peak = std::max(peak, std::abs(value));
        }
        EXPECT_NEAR(sum / kSampleRate, 0.0, 0.01) << static_cast<int>(wave);
        // A wave may overshoot full scale by a tenth but must also reach nine tenths of it, so a
        // silent or weak oscillator fails even though its mean is zero.
        EXPECT_LE(peak, 1.1f) << static_cast<int>(wave);
        EXPECT_GE(peak, 0.9f) << static_cast<int>(wave);
    }
}

TEST(Synth, NoiseRepeatsForTheSameSeedAndDiffersForAnother)
{
    Noise first(7);
    Noise again(7);
    Noise other(8);
    int differences = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const float value = first.Next();
        ASSERT_EQ(value, again.Next());
        ASSERT_GE(value, -1.0f);
        ASSERT_LT(value, 1.0f);
        // Two different streams can still agree by chance, so up to nine equal values in the
        // thousand are let through.
        differences += value != other.Next() ? 1 : 0;
    }
    EXPECT_GT(differences, 990);
}

TEST(Synth, EnvelopePassesThroughItsStages)
{
    // Attack 0.1 s, decay 0.2 s, sustain level 0.5, release 0.4 s. Held for 1 s, the level is 0.5
    // half way up the attack, 1 at its end, and back at 0.5 from 0.3 s on. The release falls as a
    // square, not a line: at 1.2 s half of it is left, giving 0.5 x 0.5 x 0.5 = 0.125.
    const Adsr envelope{0.1f, 0.2f, 0.5f, 0.4f};
    struct Case
    {
        float t;
        float held;
        float level;
    };
    const Case cases[] = {
        {-1.0f, 1.0f, 0.0f},
        {0.0f, 1.0f, 0.0f},
        {0.05f, 1.0f, 0.5f},
        {0.1f, 1.0f, 1.0f},
        {0.3f, 1.0f, 0.5f},
        {0.8f, 1.0f, 0.5f},
        {1.2f, 1.0f, 0.125f},
        {1.4f, 1.0f, 0.0f},
        {5.0f, 1.0f, 0.0f},
        // Let go during the attack: the release starts from where the level had reached.
        {0.05f, 0.05f, 0.5f},
        {0.25f, 0.05f, 0.125f},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(envelope.Level(c.t, c.held), c.level, 1e-4f) << "t " << c.t << " held " << c.held;
    }
    // The hold of 1.0 plus the release of 0.4; attack and decay run inside the hold and add
    // nothing.
    EXPECT_FLOAT_EQ(envelope.Length(1.0f), 1.4f);
}

// Equal steps of pitch are equal ratios, so half way from 100 to 400 Hz is 200, an octave from
// either end, and not 250. Past the end of the glide the target pitch is held.
TEST(Synth, SweepGlidesInEqualStepsOfPitch)
{
    EXPECT_FLOAT_EQ(Sweep(100.0f, 400.0f, 0.0f, 1.0f), 100.0f);
    EXPECT_FLOAT_EQ(Sweep(100.0f, 400.0f, 0.5f, 1.0f), 200.0f);
    EXPECT_FLOAT_EQ(Sweep(100.0f, 400.0f, 3.0f, 1.0f), 400.0f);
}

// The level a filter passes a steady sine at, measured after it has settled.
float SteadyGain(const std::function<float(float)>& filter, float frequency)
{
    Oscillator sine(Wave::Sine);
    float peak = 0.0f;
    for (int i = 0; i < kSampleRate / 2; ++i)
    {
        const float out = filter(sine.Next(frequency));
        // The first quarter second is skipped because a filter starting from rest has a transient
        // that could exceed the steady level. The sine peaks at about 1, so the output's peak is
        // the gain itself.
        if (i > kSampleRate / 4)
        {
            peak = std::max(peak, std::abs(out));
        }
    }
    return peak;
}

TEST(Synth, LowPassKeepsTheLowsAndHighPassTheHighs)
{
    struct Case
    {
        float frequency;
        float lowGain;
        float highGain;
    };
    // One-pole filters at 1 kHz: -3 dB at the cutoff, about 20 dB down a decade away.
    const Case cases[] = {{100.0f, 0.995f, 0.1f}, {1000.0f, 0.71f, 0.69f}, {10000.0f, 0.09f, 0.93f}};
    for (const Case& c : cases)
    {
        // Filters carry state from sample to sample, so each frequency gets new ones; the lambdas
        // capture them by reference so that this state survives between calls.
        LowPass low(1000.0f);
        HighPass high(1000.0f);
        EXPECT_NEAR(SteadyGain([&](float x) { return low.Process(x); }, c.frequency), c.lowGain, 0.04f)
            << c.frequency;
        EXPECT_NEAR(SteadyGain([&](float x) { return high.Process(x); }, c.frequency), c.highGain, 0.04f)
            << c.frequency;
    }
}

TEST(Synth, StateVariableFilterRingsAtItsCutoff)
{
    const auto bandGain = [](float frequency)
    {
        StateVariableFilter filter(2000.0f, 4.0f);
        return SteadyGain([&](float x) { return filter.Process(x).band; }, frequency);
    };
    const auto lowGain = [](float frequency)
    {
        StateVariableFilter filter(2000.0f, 0.7f);
        return SteadyGain([&](float x) { return filter.Process(x).low; }, frequency);
    };
    // The second constructor argument sets the height of the resonance: with 4 the band output
    // passes the cutoff at four times its input. The low output is tried at 0.7, where the lows
    // pass at their own level.
    EXPECT_NEAR(bandGain(2000.0f), 4.0f, 0.1f);
    EXPECT_LT(bandGain(200.0f), 0.15f);
    EXPECT_LT(bandGain(15000.0f), 0.5f);
    EXPECT_NEAR(lowGain(100.0f), 1.0f, 0.02f);
    EXPECT_LT(lowGain(15000.0f), 0.05f);
}

TEST(Synth, EchoRepeatsQuieterEachTime)
{
    Samples samples(SampleCount(1.0f), 0.0f);
    samples[0] = 1.0f;
    AddEcho(samples, FeedbackDelay(0.25f, 0.5f, 20000.0f), 1.0f, Playback::OneShot);

    const std::size_t delay = SampleCount(0.25f);
    // Takes the highest of five samples around the expected place, since the delay's filtering may
    // spread or shift the click slightly. The second repeat has been through the feedback of 0.5
    // once more, hence the ratio below.
    const float first = *std::max_element(samples.begin() + delay - 2, samples.begin() + delay + 3);
    const float second = *std::max_element(samples.begin() + 2 * delay - 2, samples.begin() + 2 * delay + 3);
    EXPECT_GT(first, 0.3f);
    EXPECT_NEAR(second / first, 0.5f, 0.1f);
    EXPECT_NEAR(samples[delay / 2], 0.0f, 1e-12f);
}

// Sum of squares between two times in seconds. The buffer must reach as far as `to`, as the index
// is not checked.
double Energy(const Samples& samples, float from, float to)
{
    double sum = 0.0;
    for (std::size_t i = SampleCount(from); i < SampleCount(to); ++i)
    {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return sum;
}

TEST(Synth, ReverbTailDiesAwayAfterTheSoundStops)
{
    Samples samples(SampleCount(3.0f), 0.0f);
    samples[0] = 1.0f;
    AddReverb(samples, Reverb(0.8f, 0.5f), 1.0f, Playback::OneShot);

    // Starting at 0.05 s leaves the click itself out, so what is measured here is the reverb's own
    // sound.
    EXPECT_GT(Energy(samples, 0.05f, 0.5f), 0.0);
    EXPECT_LT(Energy(samples, 2.0f, 2.5f), 0.05 * Energy(samples, 0.05f, 0.5f));
    EXPECT_LT(Peak(samples), 1.5f);
}

// Four samples placed at index 4 of a buffer of six fill 4 and 5; the other two would land on 6
// and 7, which a loop wraps to 0 and 1 and a one-shot drops.
TEST(Synth, MixIntoWrapsPastTheEndOnlyForLoops)
{
    const Samples sound(4, 1.0f);
    Samples oneShot(6, 0.0f);
    Samples loop(6, 0.0f);
    MixInto(oneShot, sound, 4, 0.5f, Playback::OneShot);
    MixInto(loop, sound, 4, 0.5f, Playback::Loop);

    EXPECT_EQ(oneShot, (Samples{0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f}));
    EXPECT_EQ(loop, (Samples{0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f}));
}

TEST(Synth, LoopedEffectsCarryTheirTailOverTheJoin)
{
    // A click near the end of a loop must echo at its start; in a one-shot it is simply lost.
    Samples loop(SampleCount(1.0f), 0.0f);
    loop[SampleCount(0.9f)] = 1.0f;
    // Copied before the effects run, because AddEcho changes the buffer it is given.
    Samples oneShot = loop;
    AddEcho(loop, FeedbackDelay(0.2f, 0.0f, 20000.0f), 1.0f, Playback::Loop);
    AddEcho(oneShot, FeedbackDelay(0.2f, 0.0f, 20000.0f), 1.0f, Playback::OneShot);

    // The echo is due at 0.9 + 0.2 = 1.1 s, which in a loop of one second is 0.1 s. The one-shot
    // is measured up to 0.85 s to keep its original click out of the sum.
    EXPECT_GT(Energy(loop, 0.05f, 0.15f), 0.1);
    EXPECT_LT(Energy(oneShot, 0.0f, 0.85f), 1e-20);
}

TEST(Synth, FinishedOneShotIsCentredFadedAndScaledToItsPeak)
{
    Samples samples(SampleCount(0.5f));
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        // A tone riding on a constant 0.4, which finishing has to remove. Half a second holds 110
        // whole cycles, so the tone adds nothing to the mean.
        samples[i] = 0.4f + 0.3f * Sine(220.0f * TimeOf(i));
    }
    const ClipData clip = FinishOneShot(samples);

    const double mean = std::accumulate(clip.samples.begin(), clip.samples.end(), 0.0) / clip.samples.size();
    EXPECT_EQ(clip.sampleRate, kSampleRate);
    EXPECT_EQ(clip.samples.size(), samples.size());
    EXPECT_FLOAT_EQ(Peak(clip.samples), kEffectPeak);
    EXPECT_NEAR(mean, 0.0, 0.02);
    EXPECT_EQ(clip.samples.front(), 0.0f);
    EXPECT_EQ(clip.samples.back(), 0.0f);
}

TEST(Synth, FinishedLoopIsCentredAtItsLevelAndKeepsItsJoin)
{
    Samples quiet(SampleCount(1.0f));
    for (std::size_t i = 0; i < quiet.size(); ++i)
    {
        // Five whole cycles fill the second, so the input already joins smoothly. Its RMS without
        // the offset is about 0.035; reaching 0.1 takes a gain near 2.8 and peaks near 0.14, well
        // under the limit of 0.8.
        quiet[i] = 0.2f + 0.05f * Sine(5.0f * TimeOf(i));
    }
    const ClipData clip = FinishLoop(quiet, 0.1f, 0.8f);
    const double mean = std::accumulate(clip.samples.begin(), clip.samples.end(), 0.0) / clip.samples.size();
    EXPECT_NEAR(mean, 0.0, 1e-5);
    EXPECT_NEAR(Rms(clip.samples), 0.1f, 1e-3f);
    EXPECT_NEAR(clip.samples.front(), clip.samples.back(), 0.01f);

    // A spiky loop is held under the peak instead of reaching the level.
    Samples spiky(1000, 0.0f);
    // Opposite spikes cancel in the mean. Their RMS is only about 0.045, so a level of 0.5 would
    // need a gain near 11, and the peak limit of 0.8 has to win.
    spiky[10] = 1.0f;
    spiky[20] = -1.0f;
    EXPECT_NEAR(Peak(FinishLoop(spiky, 0.5f, 0.8f).samples), 0.8f, 1e-4f);
}

// The pitch of a sound, from the peak of its autocorrelation near the expected period (refined
// between lags by a parabola through the peak and its neighbours).
float MeasuredPitch(const Samples& samples, float expected)
{
    // Skips the start of the note, where the attack blurs the period. The sound must last 0.25 s
    // plus the longest lag tried, because the correlation reads that far ahead.
    const std::size_t from = SampleCount(0.05f);
    const std::size_t length = SampleCount(0.2f);
    const auto correlation = [&](int lag)
    {
        double sum = 0.0;
        for (std::size_t i = from; i < from + length; ++i)
        {
            sum += static_cast<double>(samples[i]) * samples[i + static_cast<std::size_t>(lag)];
        }
        return sum;
    };
    const float period = kSampleRate / expected;
    // Staying within 20 percent of the expected period keeps out the peaks at twice or half of it,
    // which would read as an octave error.
    int best = static_cast<int>(period * 0.8f);
    for (int lag = best; lag <= static_cast<int>(period * 1.2f) + 1; ++lag)
    {
        best = correlation(lag) > correlation(best) ? lag : best;
    }
    const double left = correlation(best - 1);
    const double centre = correlation(best);
    const double right = correlation(best + 1);
    // Gives the top of the parabola as a fraction of a lag. With 8, 10 and 9 it is 0.5 x (8 - 9) /
    // (8 - 20 + 9), about 0.17 towards the higher neighbour. At 880 Hz and 44100 samples a second
    // a whole lag is 2 percent of the period, too coarse for the tuning test.
    const double offset = 0.5 * (left - right) / (left - 2.0 * centre + right);
    return static_cast<float>(kSampleRate / (best + offset));
}

struct VoiceCase
{
    std::string_view name;
    std::function<Samples(float frequency)> render;
};

std::vector<VoiceCase> Voices()
{
    return {
        {"pluck",
         [](float f)
         {
             // Made inside the lambda so that each render starts from the same seed and gives the
             // same note whatever was rendered before.
             Noise noise(3);
             return Pluck(f, 0.5f, PluckTone{}, noise);
         }},
        {"bright pluck",
         [](float f)
         {
             Noise noise(4);
             return Pluck(f, 0.5f, PluckTone{.ring = 1.0f, .damping = 0.1f, .brightness = 8000.0f}, noise);
         }},
        {"bell",
         [](float f)
         {
             return Bell(f, 0.5f, kMusicBox);
         }},
        {"fm bell",
         [](float f)
         {
             return FmBell(f, 0.5f, FmTone{.ratio = 1.0f, .index = 1.5f});
         }},
        {"pad",
         [](float f)
         {
             return Pad(f, 0.4f, PadTone{{0.01f, 0.1f, 0.8f, 0.1f}});
         }},
        {"bass",
         [](float f)
         {
             return Bass(f, 0.4f, BassTone{});
         }},
    };
}

TEST(Instruments, VoicesPlayInTune)
{
    for (const VoiceCase& voice : Voices())
    {
        for (const float frequency : {110.0f, 261.63f, 440.0f, 880.0f})
        {
            const float measured = MeasuredPitch(voice.render(frequency), frequency);
            // Within 5 cents.
            EXPECT_NEAR(measured / frequency, 1.0f, 0.003f) << voice.name << " at " << frequency << " Hz";
        }
    }
}

TEST(Instruments, NotesStartAndEndInSilence)
{
    for (const VoiceCase& voice : Voices())
    {
        const Samples note = voice.render(440.0f);
        ASSERT_FALSE(note.empty()) << voice.name;
        EXPECT_LT(std::abs(note.front()), 1e-3f) << voice.name;
        EXPECT_LT(std::abs(note.back()), 1e-3f) << voice.name;
        // Keeps a note that is silent throughout from passing the two checks above.
        EXPECT_GT(Peak(note), 0.05f) << voice.name;
    }
}

TEST(Instruments, HighBellPartialsAreLeftOutRatherThanFolded)
{
    // A partial above what the sample rate carries would fold back as a false, low tone.
    const std::array<Partial, 2> partials = {{{1.0f, 1.0f, 0.5f}, {5.0f, 1.0f, 0.5f}}};
    const Samples high = Bell(5000.0f, 0.3f, partials);
    // The second partial would lie at 5 x 5000 = 25000 Hz, above half of a 44100 Hz sample rate.
    // Exact equality also demands that leaving it out does not change the level of the first.
    const Samples single = Bell(5000.0f, 0.3f, std::span(partials).first(1));
    EXPECT_EQ(high, single);
}

} // namespace
} // namespace moonbrew::synth
