#include "audio/Instruments.h"

#include <algorithm>
#include <cmath>

namespace moonbrew::synth
{

namespace
{

// Every voice starts and stops with a short ramp so a note never clicks, however it is cut.
constexpr float kVoiceFadeIn = 0.002f;
constexpr float kVoiceFadeOut = 0.01f;

void SoftenEdges(Samples& samples, float fadeIn = kVoiceFadeIn)
{
    FadeIn(samples, fadeIn);
    FadeOut(samples, kVoiceFadeOut);
}

float CentsToRatio(float cents)
{
    return std::exp2(cents / 1200.0f);
}

} // namespace

// ---- Plucked string -------------------------------------------------------------------------

Samples Pluck(float frequency, float seconds, const PluckTone& tone, Noise& noise)
{
    const float damping = std::clamp(tone.damping, 0.05f, 0.5f);
    // The two-tap loop filter delays the wave by `damping` samples; the line makes up the rest of
    // one period, read between samples so the string stays in tune.
    const float delay = std::max(static_cast<float>(kSampleRate) / frequency - damping, 2.0f);
    Samples line(static_cast<std::size_t>(delay) + 2, 0.0f);
    LowPass pluckFilter(tone.brightness);
    for (float& sample : line)
    {
        sample = pluckFilter.Process(noise.Next());
    }
    // Filtering the burst quietens it, the more so the darker it is; scaling it back to a peak of
    // one keeps every pluck at the same level whatever its brightness.
    const float burstPeak = Peak(line);
    if (burstPeak > 0.0f)
    {
        Scale(line, 1.0f / burstPeak);
    }
    // Loss per period so that the string has faded by 60 dB after `ring` seconds.
    const float loopGain = std::pow(10.0f, -3.0f / (frequency * tone.ring));

    Samples out(SampleCount(seconds));
    std::size_t write = 0;
    float previous = 0.0f;
    const float lineLength = static_cast<float>(line.size());
    for (float& sample : out)
    {
        float read = static_cast<float>(write) - delay;
        if (read < 0.0f)
        {
            read += lineLength;
        }
        const auto index = static_cast<std::size_t>(read);
        const float fraction = read - static_cast<float>(index);
        const std::size_t following = index + 1 == line.size() ? 0 : index + 1;
        const float delayed = line[index] + fraction * (line[following] - line[index]);
        const float filtered = (1.0f - damping) * delayed + damping * previous;
        previous = delayed;
        sample = filtered * loopGain;
        line[write] = sample;
        write = write + 1 == line.size() ? 0 : write + 1;
    }
    SoftenEdges(out, 0.003f);
    return out;
}

// ---- Bells ----------------------------------------------------------------------------------

Samples Bell(float frequency, float seconds, std::span<const Partial> partials, float attack)
{
    Samples out(SampleCount(seconds), 0.0f);
    for (const Partial& partial : partials)
    {
        const float partialFrequency = frequency * partial.ratio;
        if (partialFrequency > 0.45f * kSampleRate)
        {
            continue;
        }
        // Each partial is a decaying sine made by a two-pole resonator,
        //     y[n] = 2 r cos(w) y[n-1] - r^2 y[n-2],
        // which gives gain * r^n * sin(w n) in three operations per sample. It is computed in
        // double so that long notes keep their exact pitch and decay.
        const double w = 2.0 * 3.14159265358979323846 * partialFrequency / kSampleRate;
        const double r = std::exp(-1.0 / (static_cast<double>(partial.decay) * kSampleRate));
        const double a1 = 2.0 * r * std::cos(w);
        const double a2 = r * r;
        double previous = 0.0;
        double current = partial.gain * r * std::sin(w);
        // A partial stops once it has fallen by 80 dB; the high ones die long before the note.
        const double silentLevel = partial.gain * 1e-4;
        double level = partial.gain * r;
        for (std::size_t i = 1; i < out.size() && level > silentLevel; ++i)
        {
            out[i] += static_cast<float>(current);
            const double next = a1 * current - a2 * previous;
            previous = current;
            current = next;
            level *= r;
        }
    }
    SoftenEdges(out, attack);
    return out;
}

Samples FmBell(float frequency, float seconds, const FmTone& tone)
{
    Samples out(SampleCount(seconds));
    float carrier = 0.0f;
    float modulator = 0.0f;
    // The modulation index is in radians; phases are in cycles.
    float index = tone.index / kTwoPi;
    float level = 1.0f;
    const float indexFall = std::exp(-1.0f / (tone.indexDecay * kSampleRate));
    const float levelFall = std::exp(-1.0f / (tone.decay * kSampleRate));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        const float vibrato =
            tone.vibratoDepth == 0.0f ? 1.0f : 1.0f + tone.vibratoDepth * Sine(tone.vibratoRate * t);
        const float pitch = frequency * vibrato;
        out[i] = level * Sine(carrier + index * Sine(modulator));
        index *= indexFall;
        level *= levelFall;
        carrier = AdvancePhase(carrier, pitch * kSampleDuration);
        modulator = AdvancePhase(modulator, pitch * tone.ratio * kSampleDuration);
    }
    SoftenEdges(out, tone.attack);
    return out;
}

// ---- Pads and bass --------------------------------------------------------------------------

Samples Pad(float frequency, float held, const PadTone& tone)
{
    Samples out(SampleCount(tone.envelope.Length(held)));
    // Start phases spread so the three saws do not begin in step (which would thump).
    std::array<float, 3> phases = {0.0f, 0.37f, 0.71f};
    const std::array<float, 3> steps = {frequency * CentsToRatio(-tone.detuneCents) * kSampleDuration,
                                        frequency * kSampleDuration,
                                        frequency * CentsToRatio(tone.detuneCents) * kSampleDuration};
    LowPass first(tone.cutoff);
    LowPass second(tone.cutoff);
    // The vibrato moves slowly, so it is worked out once every 32 samples (under a millisecond).
    constexpr std::size_t kControlInterval = 32;
    float vibrato = 1.0f;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        if (tone.vibratoCents != 0.0f && i % kControlInterval == 0)
        {
            // For a few cents the ratio is 1 + cents * ln(2) / 1200 to within a hundredth of a cent.
            vibrato = 1.0f + 0.000577623f * tone.vibratoCents * Sine(tone.vibratoRate * t);
        }
        float sum = 0.0f;
        for (std::size_t v = 0; v < phases.size(); ++v)
        {
            const float step = steps[v] * vibrato;
            sum += Saw(phases[v], step);
            phases[v] = AdvancePhase(phases[v], step);
        }
        out[i] = tone.envelope.Level(t, held) * second.Process(first.Process(sum / 3.0f));
    }
    SoftenEdges(out);
    return out;
}

Samples Bass(float frequency, float held, const BassTone& tone)
{
    Samples out(SampleCount(tone.envelope.Length(held)));
    Oscillator sine(Wave::Sine);
    Oscillator triangle(Wave::Triangle);
    LowPass filter(tone.cutoff);
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        const float wave = sine.Next(frequency) + tone.body * triangle.Next(frequency);
        out[i] = tone.envelope.Level(t, held) * filter.Process(wave);
    }
    SoftenEdges(out);
    return out;
}

// ---- Percussion and water -------------------------------------------------------------------

Samples Thump(float seconds, float from, float to, float decay)
{
    Samples out(SampleCount(seconds));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        out[i] = Decay(t, decay) * Sine(phase);
        phase = AdvancePhase(phase, Sweep(from, to, t, 4.0f * decay) * kSampleDuration);
    }
    SoftenEdges(out, 0.001f);
    return out;
}

Samples Shaker(float seconds, float decay, float cutoff, Noise& noise)
{
    Samples out(SampleCount(seconds));
    HighPass highPass(cutoff);
    LowPass soften(std::min(3.0f * cutoff, 14000.0f));
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        out[i] = Decay(t, decay) * soften.Process(highPass.Process(noise.Next()));
    }
    SoftenEdges(out, 0.001f);
    return out;
}

Samples Bubble(float frequency, float seconds, float rise)
{
    Samples out(SampleCount(seconds));
    float phase = 0.0f;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const float t = TimeOf(i);
        out[i] = Decay(t, 0.3f * seconds) * Sine(phase);
        phase = AdvancePhase(phase, Sweep(frequency, frequency * rise, t, seconds) * kSampleDuration);
    }
    SoftenEdges(out, 0.003f);
    return out;
}

} // namespace moonbrew::synth
