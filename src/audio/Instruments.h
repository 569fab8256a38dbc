#pragma once

// The voices Moonbrew's sounds are played on. Each renders one note into a fresh buffer that
// starts at the note's onset and lasts as long as the note rings.

#include "audio/Synth.h"

#include <span>

namespace moonbrew::synth
{

// ---- Plucked string (harp, lute) --------------------------------------------------------------

struct PluckTone
{
    float ring = 1.5f;       // seconds for the string to fade by 60 dB
    float damping = 0.5f;    // 0.05 keeps the string bright, 0.5 dulls its overtones fastest
    float brightness = 3000; // low-pass cutoff of the pluck that excites the string
};

// Karplus-Strong: a short noise burst circulates in a delay line one period long; the filter in
// the loop takes a little of the treble on every pass, as a real string loses its high partials
// first.
Samples Pluck(float frequency, float seconds, const PluckTone& tone, Noise& noise);

// ---- Bells, chimes, music box -------------------------------------------------------------

// One sine partial of a bell: its frequency as a multiple of the note, its level, and how fast it
// dies away (time constant in seconds).
struct Partial
{
    float ratio = 1.0f;
    float gain = 1.0f;
    float decay = 0.5f;
};

// A warm music-box bell: near-harmonic partials, the higher ones dying first.
inline constexpr std::array<Partial, 4> kMusicBox = {{
    {1.0f, 1.0f, 0.9f},
    {2.0f, 0.35f, 0.35f},
    {3.0f, 0.12f, 0.18f},
    {4.2f, 0.06f, 0.08f},
}};

// A glassy chime: the inharmonic partials of a struck bar give it its shimmer.
inline constexpr std::array<Partial, 4> kChime = {{
    {1.0f, 1.0f, 0.5f},
    {2.76f, 0.4f, 0.2f},
    {5.40f, 0.15f, 0.09f},
    {8.93f, 0.05f, 0.05f},
}};

// Adds the partials; those above what the sample rate can carry are left out.
Samples Bell(float frequency, float seconds, std::span<const Partial> partials, float attack = 0.002f);

// A frequency-modulated bell: a sine whose phase is pushed by a second sine at `ratio` times the
// note. The push (the modulation index) fades faster than the tone, so it rings bright, then pure.
struct FmTone
{
    float ratio = 3.5f;
    float index = 2.5f;
    float indexDecay = 0.15f; // time constant of the brightness
    float decay = 0.6f;       // time constant of the level
    float attack = 0.003f;
    float vibratoRate = 0.0f;  // Hz
    float vibratoDepth = 0.0f; // fraction of the frequency
};
Samples FmBell(float frequency, float seconds, const FmTone& tone);

// ---- Pads and bass --------------------------------------------------------------------------

// A soft, slow chord tone: three detuned saws through a two-pole low-pass.
struct PadTone
{
    Adsr envelope{0.6f, 0.6f, 0.8f, 1.2f};
    float detuneCents = 7.0f;
    float cutoff = 1200.0f;
    float vibratoRate = 0.0f; // Hz
    float vibratoCents = 0.0f;
};
Samples Pad(float frequency, float held, const PadTone& tone);

// A round, light bass: a sine with a little triangle for body.
struct BassTone
{
    Adsr envelope{0.006f, 0.3f, 0.55f, 0.12f};
    float body = 0.3f;
    float cutoff = 700.0f;
};
Samples Bass(float frequency, float held, const BassTone& tone);

// ---- Percussion and water -------------------------------------------------------------------

// A soft drum: a sine falling fast from `from` to `to` Hz.
Samples Thump(float seconds, float from, float to, float decay);
// A shaker or hat: bright noise with a fast decay.
Samples Shaker(float seconds, float decay, float cutoff, Noise& noise);
// A bubble: a sine whose pitch rises while it rings, as a bubble does while it shrinks at the
// surface.
Samples Bubble(float frequency, float seconds, float rise);

} // namespace moonbrew::synth
