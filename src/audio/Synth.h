#pragma once

// Small sound-making building blocks: oscillators, envelopes, filters, echoes and the finishing
// steps every clip goes through. Everything is deterministic: noise comes from a seeded
// generator, so a clip sounds the same on every run.
//
// Conventions: times are in seconds, frequencies in Hz, oscillator phase in cycles (0..1), and
// a buffer of samples is mono at kSampleRate.

#include "platform/AudioLibrary.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace moonbrew::synth
{

inline constexpr int kSampleRate = 44100;
// Seconds per sample: per-sample code multiplies by it, which is cheaper than dividing by the rate.
inline constexpr float kSampleDuration = 1.0f / kSampleRate;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;

using Samples = std::vector<float>;

// Whole samples in `seconds`, rounded to the nearest.
std::size_t SampleCount(float seconds);
// The time of sample `index`.
float TimeOf(std::size_t index);

// ---- Notes ----------------------------------------------------------------------------------

// MIDI numbering: middle C (C4) is 60; A4 is 69 and sounds at 440 Hz.
float MidiFrequency(float midiNote);

// "C4", "F#3", "Bb5": a letter, an optional sharp or flat, an octave digit. A bad name throws,
// which fails at compile time when the name is a constant.
constexpr int NoteNumber(std::string_view name)
{
    // Semitones above C of the letters A to G.
    constexpr std::array<int, 7> letterSemitone = {9, 11, 0, 2, 4, 5, 7};
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G')
    {
        throw std::invalid_argument("bad note name");
    }
    int semitone = letterSemitone[static_cast<std::size_t>(name[0] - 'A')];
    std::size_t position = 1;
    if (name[position] == '#' || name[position] == 'b')
    {
        semitone += name[position] == '#' ? 1 : -1;
        ++position;
    }
    if (position + 1 != name.size() || name[position] < '0' || name[position] > '9')
    {
        throw std::invalid_argument("bad note name");
    }
    const int octave = name[position] - '0';
    return (octave + 1) * 12 + semitone;
}

float NoteFrequency(std::string_view name);

// ---- Oscillators ----------------------------------------------------------------------------
// These run once per sample, so they are defined inline below.

// Wraps any phase into 0..1.
float Wrap(float phase);
// Moves a phase on by `step` cycles (less than one), wrapped into 0..1.
float AdvancePhase(float phase, float step);

// Sine takes any phase; triangle, saw and square take a phase already in 0..1 (as AdvancePhase
// keeps it), since they run in the tightest loops.
float Sine(float phase);
float Triangle(float phase);
// Saw and square are band-limited (polyBLEP): the jump in the wave is smoothed over one sample,
// which removes most of the aliasing that makes naive saws sound harsh and whistly.
// `phaseStep` is frequency / sample rate.
float Saw(float phase, float phaseStep);
float Square(float phase, float phaseStep);

enum class Wave
{
    Sine,
    Triangle,
    Saw,
    Square,
};

class Oscillator
{
public:
    explicit Oscillator(Wave wave, float startPhase = 0.0f) : wave(wave), phase(Wrap(startPhase)) {}
    // The current sample, then advances by one sample at `frequency`.
    float Next(float frequency);

private:
    Wave wave;
    float phase;
};

// White noise from a seeded generator (xorshift): the same seed gives the same noise.
class Noise
{
public:
    explicit Noise(std::uint32_t seed);
    float Next();                         // -1..1
    float Uniform(float low, float high); // low..high
    bool Chance(float probability);
    std::size_t Index(std::size_t count); // 0..count-1, for picking from a list

private:
    std::uint32_t state;
};

// ---- Envelopes and sweeps -------------------------------------------------------------------

// Attack, decay to the sustain level, hold, release. Times in seconds, sustain 0..1.
struct Adsr
{
    float attack = 0.01f;
    float decay = 0.1f;
    float sustain = 0.7f;
    float release = 0.2f;

    // Level at time t of a note held for `held` seconds; the release starts when it is let go.
    float Level(float t, float held) const;
    // How long the note sounds, release included.
    float Length(float held) const { return held + release; }
};

// Exponential fall: 1 at t = 0, 1/e after `timeConstant` seconds.
float Decay(float t, float timeConstant);

// A glide from `from` to `to` over `duration` seconds in equal steps of pitch, then held at `to`.
float Sweep(float from, float to, float t, float duration);

// ---- Filters --------------------------------------------------------------------------------

// Recursive filters fed with silence decay towards zero through denormal numbers, which the CPU
// handles a hundred times slower than normal ones. Adding this far-below-hearing offset keeps
// them out of that range; against any audible signal it is lost in rounding.
inline constexpr float kAntiDenormal = 1e-18f;

// One-pole low-pass: a gentle roll-off (6 dB per octave) above the cutoff, for taming harsh
// partials without colouring the sound.
class LowPass
{
public:
    explicit LowPass(float cutoff);
    void SetCutoff(float cutoff);
    float Process(float input)
    {
        state += coefficient * (input - state) + kAntiDenormal;
        return state;
    }

private:
    float coefficient = 1.0f;
    float state = 0.0f;
};

// One-pole high-pass: what the matching low-pass takes away.
class HighPass
{
public:
    explicit HighPass(float cutoff);
    void SetCutoff(float cutoff);
    float Process(float input) { return input - lowPass.Process(input); }

private:
    LowPass lowPass;
};

// Two-pole state-variable filter with a resonant peak at the cutoff, giving low-, band- and
// high-pass at once. Used for sweeps that need a voice (whooshes, bubbling, a sour buzz).
class StateVariableFilter
{
public:
    struct Output
    {
        float low = 0.0f;
        float band = 0.0f;
        float high = 0.0f;
    };

    // resonance: 0.5 is smooth, 2 to 8 rings ever more at the cutoff. The band output passes
    // `resonance` times the input at the cutoff; low and high pass their bands at about one.
    StateVariableFilter(float cutoff, float resonance);
    void SetCutoff(float cutoff);
    Output Process(float input);

private:
    float damping;
    float g = 0.0f;
    float state1 = 0.0f;
    float state2 = 0.0f;
};

// ---- Echoes ---------------------------------------------------------------------------------

// A single repeating echo; each repeat is quieter and duller than the last. Returns the echo
// only (no dry signal).
class FeedbackDelay
{
public:
    FeedbackDelay(float seconds, float feedback, float dampingCutoff);
    float Process(float input);

private:
    Samples line;
    std::size_t position = 0;
    float feedback;
    LowPass damping;
};

// A small plate-like reverb: parallel damped comb filters give the decaying tail, allpass
// filters in series smear it into a smooth wash. Returns the reverberation only.
class Reverb
{
public:
    // size 0..1 sets how long the tail rings; brightness 0..1 how much treble it keeps.
    Reverb(float size, float brightness);
    float Process(float input);

private:
    struct Comb
    {
        Samples line;
        std::size_t position = 0;
        float filtered = 0.0f;
    };
    struct Allpass
    {
        Samples line;
        std::size_t position = 0;
    };

    std::array<Comb, 6> combs;
    std::array<Allpass, 3> allpasses;
    float feedback;
    float damping;
};

// ---- Whole buffers --------------------------------------------------------------------------

enum class Playback
{
    OneShot,
    Loop,
};

// How much of a loop's end an effect hears before it processes the loop's start. The echoes and
// reverbs here fade by 80 dB or more in that time, so older sound makes no audible difference.
inline constexpr float kLoopWarmUp = 5.0f;

// Runs a stateful effect (a callable float(float)) over a buffer in place. For a loop the
// effect first hears the loop's end (its output thrown away), so its state at the start is what
// the end leaves behind: reverb tails carry over the join, and the loop joins without a seam.
template <typename Effect>
void Process(Samples& samples, Effect&& effect, Playback playback)
{
    if (playback == Playback::Loop)
    {
        const std::size_t warmUp =
            std::min(samples.size(), static_cast<std::size_t>(kLoopWarmUp * kSampleRate));
        for (std::size_t i = samples.size() - warmUp; i < samples.size(); ++i)
        {
            effect(samples[i]);
        }
    }
    for (float& sample : samples)
    {
        sample = effect(sample);
    }
}

// Adds `source` into `target` from sample `offset` on. A one-shot drops what runs past the end;
// a loop brings it back in at the start.
void MixInto(Samples& target, const Samples& source, std::size_t offset, float gain, Playback playback);

// Adds a reverb's tail at `wet` level (the dry sound is kept).
void AddReverb(Samples& samples, Reverb reverb, float wet, Playback playback);
// Adds a feedback echo at `wet` level.
void AddEcho(Samples& samples, FeedbackDelay delay, float wet, Playback playback);

// A gentle two-pole low-pass over a whole buffer: takes the fizz off bright sounds.
void SoftenHighs(Samples& samples, float cutoff, Playback playback);

float Peak(const Samples& samples);
float Rms(const Samples& samples);
void Scale(Samples& samples, float gain);
// Linear ramps at the start and at the end.
void FadeIn(Samples& samples, float seconds);
void FadeOut(Samples& samples, float seconds);

// The last steps of every clip. A one-shot loses its DC offset through a gentle high-pass, gets
// short fades at both ends and is scaled to `peak`. A loop has its mean subtracted (which keeps
// the join seamless) and is scaled to reach `rms` without passing `peak`.
inline constexpr float kEffectPeak = 0.85f;
ClipData FinishOneShot(Samples samples, float peak = kEffectPeak);
ClipData FinishLoop(Samples samples, float rms, float peak);

// ---- Inline definitions of the per-sample oscillators ---------------------------------------

inline float Wrap(float phase)
{
    return phase - std::floor(phase);
}

inline float AdvancePhase(float phase, float step)
{
    phase += step;
    return phase >= 1.0f ? phase - std::floor(phase) : phase;
}

namespace detail
{

inline constexpr std::size_t kSineTableSize = 4096;
// One sine cycle (and its first sample again, so interpolation never needs to wrap).
const std::array<float, kSineTableSize + 1>& SineTable();

// The polyBLEP correction: a tiny polynomial that rounds off a jump of height 2 at phase 0.
inline float PolyBlep(float phase, float phaseStep)
{
    if (phase < phaseStep)
    {
        const float x = phase / phaseStep;
        return x + x - x * x - 1.0f;
    }
    if (phase > 1.0f - phaseStep)
    {
        const float x = (phase - 1.0f) / phaseStep;
        return x * x + x + x + 1.0f;
    }
    return 0.0f;
}

} // namespace detail

// Read from a table with linear interpolation: far cheaper than std::sin, and its error (around
// -120 dB) is far below anything audible.
inline float Sine(float phase)
{
    const auto& table = detail::SineTable();
    const float position = Wrap(phase) * static_cast<float>(detail::kSineTableSize);
    const auto index = std::min(static_cast<std::size_t>(position), detail::kSineTableSize - 1);
    const float fraction = position - static_cast<float>(index);
    return table[index] + fraction * (table[index + 1] - table[index]);
}

inline float Triangle(float phase)
{
    return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
}

inline float Saw(float phase, float phaseStep)
{
    return 2.0f * phase - 1.0f - detail::PolyBlep(phase, phaseStep);
}

inline float Square(float phase, float phaseStep)
{
    const float naive = phase < 0.5f ? 1.0f : -1.0f;
    const float halfCycleLater = phase < 0.5f ? phase + 0.5f : phase - 0.5f;
    return naive + detail::PolyBlep(phase, phaseStep) - detail::PolyBlep(halfCycleLater, phaseStep);
}

inline float Oscillator::Next(float frequency)
{
    const float step = frequency * kSampleDuration;
    float value = 0.0f;
    switch (wave)
    {
    case Wave::Sine:
        value = Sine(phase);
        break;
    case Wave::Triangle:
        value = Triangle(phase);
        break;
    case Wave::Saw:
        value = Saw(phase, step);
        break;
    case Wave::Square:
        value = Square(phase, step);
        break;
    }
    phase = AdvancePhase(phase, step);
    return value;
}

} // namespace moonbrew::synth
