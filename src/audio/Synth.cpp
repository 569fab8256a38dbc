/*
 * Computes sound one float at a time and then shapes whole mono buffers into clips. Oscillators,
 * seeded noise, envelopes and sweeps supply values for single moments, while the filters, delay
 * and reverb carry state from sample to sample, so they must be fed in order and one object serves
 * one signal. The buffer functions wrap those effects in lambdas and run them through the Process
 * template, which primes their state first for loops. FinishOneShot or FinishLoop comes last,
 * since it sets the final level and moves the samples into a ClipData.
 */
#include "audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

namespace moonbrew::synth
{

// Negative times count as zero, because casting a negative value to an unsigned size would not
// give a usable length. For example, 0.012 s is 529.2 samples and gives 529.
std::size_t SampleCount(float seconds)
{
    return static_cast<std::size_t>(std::lround(std::max(seconds, 0.0f) * kSampleRate));
}

float TimeOf(std::size_t index)
{
    return static_cast<float>(index) * kSampleDuration;
}

// ---- Notes ----------------------------------------------------------------------------------

float MidiFrequency(float midiNote)
{
    return 440.0f * std::exp2((midiNote - 69.0f) / 12.0f);
}

// The name is parsed at run time here, so a bad one throws std::invalid_argument. "A4" gives (4 +
// 1) * 12 + 9 = 69, hence 440 Hz.
float NoteFrequency(std::string_view name)
{
    return MidiFrequency(static_cast<float>(NoteNumber(name)));
}

// ---- Oscillators ----------------------------------------------------------------------------

const std::array<float, detail::kSineTableSize + 1>& detail::SineTable()
{
    // Built on the first call and shared from then on; the language makes this initialisation safe
    // across threads. The loop bound is inclusive so that the extra last entry is filled too.
    static const std::array<float, kSineTableSize + 1> table = []
    {
        std::array<float, kSineTableSize + 1> values{};
        for (std::size_t i = 0; i <= kSineTableSize; ++i)
        {
            const double angle = 2.0 * 3.14159265358979323846 * static_cast<double>(i) / kSineTableSize;
            values[i] = static_cast<float>(std::sin(angle));
        }
        return values;
    }();
    return table;
}

// The multiplier is odd, so different seeds give different products and start the sequence at
// different places. Zero has to be replaced because xorshift maps zero to itself and the noise
// would be a constant.
Noise::Noise(std::uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u)
{
    if (state == 0)
    {
        state = 1;
    }
}

float Noise::Next()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits map exactly onto floats in 0..1.
    const float unit = static_cast<float>(state >> 8) / 16777216.0f;
    // The unit value stops just short of 1, so the result includes -1 but not 1. Uniform and
    // Chance build on this: a probability of 1 always succeeds and 0 never does.
    return 2.0f * unit - 1.0f;
}

float Noise::Uniform(float low, float high)
{
    return low + (high - low) * 0.5f * (Next() + 1.0f);
}

bool Noise::Chance(float probability)
{
    return Uniform(0.0f, 1.0f) < probability;
}

// Needs a count of at least 1: with zero, count - 1 wraps round to the largest size and the clamp
// no longer limits anything.
std::size_t Noise::Index(std::size_t count)
{
    const auto index = static_cast<std::size_t>(Uniform(0.0f, 1.0f) * static_cast<float>(count));
    return std::min(index, count - 1);
}

// ---- Envelopes and sweeps -------------------------------------------------------------------

namespace
{

// The strict comparisons let a zero attack or decay skip its stage, so neither division sees a
// zero. With the default envelope, t = 0.06 is halfway through the decay: 0.7 + 0.3 * 0.5 * 0.5 =
// 0.775.
float HeldLevel(const Adsr& envelope, float t)
{
    if (t < envelope.attack)
    {
        return t / envelope.attack;
    }
    const float sinceAttack = t - envelope.attack;
    if (sinceAttack < envelope.decay)
    {
        // Eases into the sustain level rather than arriving at it with a corner.
        const float remaining = 1.0f - sinceAttack / envelope.decay;
        return envelope.sustain + (1.0f - envelope.sustain) * remaining * remaining;
    }
    return envelope.sustain;
}

} // namespace

float Adsr::Level(float t, float held) const
{
    if (t < 0.0f)
    {
        return 0.0f;
    }
    if (t <= held)
    {
        return HeldLevel(*this, t);
    }
    if (release <= 0.0f || t >= held + release)
    {
        return 0.0f;
    }
    const float remaining = 1.0f - (t - held) / release;
    // Fades from the level reached when the note was let go, not from the sustain level, so a note
    // released during its attack doesn't jump. With the defaults and held = 0.005, the fade starts
    // at 0.5 and is at 0.125 halfway through the release.
    return HeldLevel(*this, held) * remaining * remaining;
}

float Decay(float t, float timeConstant)
{
    return std::exp(-std::max(t, 0.0f) / timeConstant);
}

// Both ends must be nonzero with the same sign, and the duration positive, as the glide works on
// their ratio. From 400 to 100 Hz, the halfway point is 400 * 0.25^0.5 = 200 Hz, not 250.
float Sweep(float from, float to, float t, float duration)
{
    const float progress = std::clamp(t / duration, 0.0f, 1.0f);
    return from * std::pow(to / from, progress);
}

// ---- Filters --------------------------------------------------------------------------------

LowPass::LowPass(float cutoff)
{
    SetCutoff(cutoff);
}

void LowPass::SetCutoff(float cutoff)
{
    // The clamp keeps the coefficient strictly between 0 and 1: at 0 the output would stop
    // following the input. The filter's state is left alone, so the cutoff can move in mid-sound.
    coefficient = 1.0f - std::exp(-kTwoPi * std::clamp(cutoff, 1.0f, 0.49f * kSampleRate) / kSampleRate);
}

HighPass::HighPass(float cutoff) : lowPass(cutoff) {}

void HighPass::SetCutoff(float cutoff)
{
    lowPass.SetCutoff(cutoff);
}

// The topology-preserving form (trapezoidal integrators) stays stable while the cutoff moves
// every sample.
StateVariableFilter::StateVariableFilter(float cutoff, float resonance)
    : damping(1.0f / std::max(resonance, 0.1f))
{
    SetCutoff(cutoff);
}

void StateVariableFilter::SetCutoff(float cutoff)
{
    // The tangent shoots up towards infinity at half the sample rate, so the cutoff is held below
    // that.
    g = std::tan(kPi * std::clamp(cutoff, 1.0f, 0.45f * kSampleRate) / kSampleRate);
}

StateVariableFilter::Output StateVariableFilter::Process(float input)
{
    // Solves both integrators together for this sample, so there is no one-sample lag in the
    // feedback. Here v1 is the band output and v2 the low; the high is what remains once the low
    // and the damped band are taken from the input. The denominator stays above 1 because g and
    // damping are positive.
    const float a1 = 1.0f / (1.0f + g * (g + damping));
    const float a2 = g * a1;
    const float a3 = g * a2;
    const float v3 = input + kAntiDenormal - state2;
    const float v1 = a1 * state1 + a2 * v3;
    const float v2 = state2 + a2 * state1 + a3 * v3;
    state1 = 2.0f * v1 - state1;
    state2 = 2.0f * v2 - state2;
    return Output{v2, v1, input - damping * v1 - v2};
}

// ---- Echoes ---------------------------------------------------------------------------------

FeedbackDelay::FeedbackDelay(float seconds, float feedback, float dampingCutoff)
    : line(std::max<std::size_t>(SampleCount(seconds), 1), 0.0f), feedback(feedback), damping(dampingCutoff)
{
}

float FeedbackDelay::Process(float input)
{
    // The slot is read before it is overwritten, so it holds what was stored one full line length
    // ago. The constructor's minimum of one sample keeps this index valid. The low-pass sits
    // inside the loop, so each pass dulls the sound again.
    const float echo = line[position];
    line[position] = damping.Process(input + echo * feedback);
    position = position + 1 == line.size() ? 0 : position + 1;
    return echo;
}

namespace
{

// Delay lengths in samples at 44.1 kHz, spread unevenly so that the combs' echoes seldom
// coincide (echoes in step pile up into a metallic ring).
constexpr std::array<std::size_t, 6> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491};
constexpr std::array<std::size_t, 3> kAllpassLengths = {556, 441, 341};
constexpr float kAllpassFeedback = 0.5f;

} // namespace

// Size maps to a feedback of 0.70 to 0.97, always below 1, so the tail dies away whatever is
// passed in. Brightness works in reverse: 1 gives the least damping, 0.05, and 0 the most, 0.55.
Reverb::Reverb(float size, float brightness)
    : feedback(0.70f + 0.27f * std::clamp(size, 0.0f, 1.0f)),
      damping(0.05f + 0.5f * (1.0f - std::clamp(brightness, 0.0f, 1.0f)))
{
    for (std::size_t i = 0; i < kCombLengths.size(); ++i)
    {
        combs[i].line.assign(kCombLengths[i], 0.0f);
    }
    for (std::size_t i = 0; i < kAllpassLengths.size(); ++i)
    {
        allpasses[i].line.assign(kAllpassLengths[i], 0.0f);
    }
}

float Reverb::Process(float input)
{
    // Scaled down so the many combs together stay near the input's level.
    const float scaledInput = input * 0.12f;
    // Local copies: the compiler cannot tell that writing the lines leaves these unchanged.
    const float combFeedback = feedback;
    const float combDamping = damping;
    float output = 0.0f;
    for (Comb& comb : combs)
    {
        float& slot = comb.line[comb.position];
        const float delayed = slot;
        // A one-pole low-pass in the comb's loop: more damping leans further on the previous
        // filtered value, so treble fades sooner than bass.
        const float filtered = delayed + combDamping * (comb.filtered - delayed) + kAntiDenormal;
        comb.filtered = filtered;
        slot = scaledInput + filtered * combFeedback;
        comb.position = comb.position + 1 == comb.line.size() ? 0 : comb.position + 1;
        output += delayed;
    }
    for (Allpass& allpass : allpasses)
    {
        float& slot = allpass.line[allpass.position];
        const float delayed = slot;
        slot = output + delayed * kAllpassFeedback;
        allpass.position = allpass.position + 1 == allpass.line.size() ? 0 : allpass.position + 1;
        output = delayed - output;
    }
    return output;
}

// ---- Whole buffers --------------------------------------------------------------------------

void MixInto(Samples& target, const Samples& source, std::size_t offset, float gain, Playback playback)
{
    // An empty target must leave here, as the modulo below would divide by zero. A loop accepts an
    // offset past the end and wraps it.
    if (target.empty() || (playback == Playback::OneShot && offset >= target.size()))
    {
        return;
    }
    // Added in contiguous runs (up to the end of the target, then again from its start for a
    // loop), which the compiler turns into vector instructions.
    std::size_t index = offset % target.size();
    std::size_t done = 0;
    while (done < source.size())
    {
        // For a loop of 10 samples, a source of 5 at offset 8 is added as a run of 2 at index 8,
        // then a run of 3 at index 0. A source longer than the loop goes round again and piles up
        // on itself.
        const std::size_t run = std::min(source.size() - done, target.size() - index);
        float* out = target.data() + index;
        const float* in = source.data() + done;
        for (std::size_t i = 0; i < run; ++i)
        {
            out[i] += in[i] * gain;
        }
        done += run;
        if (playback == Playback::OneShot)
        {
            return;
        }
        index = 0;
    }
}

// The reverb is taken by value, so the caller's object is untouched, while the lambda's reference
// keeps one state running through the whole buffer.
void AddReverb(Samples& samples, Reverb reverb, float wet, Playback playback)
{
    const auto withReverb = [&](float x)
    {
        return x + wet * reverb.Process(x);
    };
    Process(samples, withReverb, playback);
}

void AddEcho(Samples& samples, FeedbackDelay delay, float wet, Playback playback)
{
    const auto withEcho = [&](float x)
    {
        return x + wet * delay.Process(x);
    };
    Process(samples, withEcho, playback);
}

void SoftenHighs(Samples& samples, float cutoff, Playback playback)
{
    LowPass first(cutoff);
    LowPass second(cutoff);
    const auto softened = [&](float x)
    {
        return second.Process(first.Process(x));
    };
    Process(samples, softened, playback);
}

float Peak(const Samples& samples)
{
    float peak = 0.0f;
    for (const float sample : samples)
    {
        peak = std::max(peak, std::abs(sample));
    }
    return peak;
}

float Rms(const Samples& samples)
{
    if (samples.empty())
    {
        return 0.0f;
    }
    // Summed in double, since a float total over a long clip would swallow small squares.
    double sum = 0.0;
    for (const float sample : samples)
    {
        sum += static_cast<double>(sample) * sample;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples.size())));
}

void Scale(Samples& samples, float gain)
{
    for (float& sample : samples)
    {
        sample *= gain;
    }
}

void FadeIn(Samples& samples, float seconds)
{
    const std::size_t length = std::min(SampleCount(seconds), samples.size());
    for (std::size_t i = 0; i < length; ++i)
    {
        samples[i] *= static_cast<float>(i) / static_cast<float>(length);
    }
}

void FadeOut(Samples& samples, float seconds)
{
    const std::size_t length = std::min(SampleCount(seconds), samples.size());
    const std::size_t start = samples.size() - length;
    for (std::size_t i = 0; i < length; ++i)
    {
        // The last sample lands exactly on zero: a length of 4 gives 0.75, 0.5, 0.25, 0. A buffer
        // shorter than the fade is ramped over its whole length.
        samples[start + i] *= static_cast<float>(length - 1 - i) / static_cast<float>(length);
    }
}

namespace
{

constexpr float kDcCutoff = 15.0f;
constexpr float kEdgeFadeIn = 0.002f;
constexpr float kEdgeFadeOut = 0.012f;

void ScaleToPeak(Samples& samples, float peak)
{
    const float current = Peak(samples);
    // Silence is left as it is, which avoids dividing by zero.
    if (current > 0.0f)
    {
        Scale(samples, peak / current);
    }
}

} // namespace

ClipData FinishOneShot(Samples samples, float peak)
{
    HighPass dcBlocker(kDcCutoff);
    const auto centred = [&](float x)
    {
        return dcBlocker.Process(x);
    };
    // The order matters: the fades follow the high-pass, which could otherwise shift the ends off
    // zero, and scaling is last because both earlier steps change the peak.
    Process(samples, centred, Playback::OneShot);
    FadeIn(samples, kEdgeFadeIn);
    FadeOut(samples, kEdgeFadeOut);
    ScaleToPeak(samples, peak);
    return ClipData{kSampleRate, std::move(samples)};
}

ClipData FinishLoop(Samples samples, float rms, float peak)
{
    if (!samples.empty())
    {
        const double sum = std::accumulate(samples.begin(), samples.end(), 0.0);
        const float mean = static_cast<float>(sum / static_cast<double>(samples.size()));
        for (float& sample : samples)
        {
            sample -= mean;
        }
    }
    const float currentRms = Rms(samples);
    const float currentPeak = Peak(samples);
    if (currentRms > 0.0f && currentPeak > 0.0f)
    {
        // The smaller gain wins, so the peak limit holds even if the loudness falls short. If rms
        // asks for 0.2 / 0.1 = 2 but peak allows 0.8 / 0.5 = 1.6, the gain is 1.6 and the rms ends
        // at 0.16.
        Scale(samples, std::min(rms / currentRms, peak / currentPeak));
    }
    return ClipData{kSampleRate, std::move(samples)};
}

} // namespace moonbrew::synth
