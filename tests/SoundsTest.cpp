#include "audio/Sounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

namespace moonbrew
{
namespace
{

struct ExpectedClip
{
    std::string_view name;
    bool loops;
};

// Every sound the game asks for by name, and whether it is played as a loop.
constexpr std::array kExpectedClips = {
    ExpectedClip{"ad_music", true},       ExpectedClip{"berry_bad", false},
    ExpectedClip{"berry_good", false},    ExpectedClip{"cauldron_boil", true},
    ExpectedClip{"cauldron_drop", false}, ExpectedClip{"click", false},
    ExpectedClip{"crash", false},         ExpectedClip{"explosion", false},
    ExpectedClip{"medal_bronze", false},  ExpectedClip{"medal_gold", false},
    ExpectedClip{"medal_silver", false},  ExpectedClip{"music_achievements", true},
    ExpectedClip{"music_lab", true},      ExpectedClip{"music_menu", true},
    ExpectedClip{"music_run", true},      ExpectedClip{"music_shop", true},
    ExpectedClip{"new_best", false},      ExpectedClip{"page_turn", false},
    ExpectedClip{"potion_blue", false},   ExpectedClip{"potion_green", false},
    ExpectedClip{"potion_red", false},    ExpectedClip{"potion_violet", false},
    ExpectedClip{"potion_yellow", false}, ExpectedClip{"purchase", false},
    ExpectedClip{"reward", false},        ExpectedClip{"witch_die", false},
};

// One library shared by the whole suite: each clip is synthesised the first time a test asks for
// it, then kept.
AudioLibrary& SynthesisedLibrary()
{
    static AudioLibrary* library = []
    {
        auto* made = new AudioLibrary;
        RegisterSounds(*made);
        return made;
    }();
    return *library;
}

const std::vector<float>& SamplesOf(std::string_view name)
{
    return SynthesisedLibrary().Samples(name).samples;
}

float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (const float sample : samples)
    {
        peak = std::max(peak, std::abs(sample));
    }
    return peak;
}

double Mean(const std::vector<float>& samples)
{
    return std::accumulate(samples.begin(), samples.end(), 0.0) / static_cast<double>(samples.size());
}

double Rms(const std::vector<float>& samples)
{
    double sum = 0.0;
    for (const float sample : samples)
    {
        sum += static_cast<double>(sample) * sample;
    }
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

// Samples of a loop, indexed across its join: index -1 is the last sample.
float Looped(const std::vector<float>& samples, std::ptrdiff_t index)
{
    const auto size = static_cast<std::ptrdiff_t>(samples.size());
    return samples[static_cast<std::size_t>(((index % size) + size) % size)];
}

// How sharply a loop bends at sample `index`: its step (first difference) and the change of its
// step (second difference), which a cut in the waveform shows even where the sound moves fast.
struct Bend
{
    float step = 0.0f;
    float change = 0.0f;
};

Bend BendAt(const std::vector<float>& samples, std::ptrdiff_t index)
{
    const float before = Looped(samples, index - 1);
    const float at = Looped(samples, index);
    const float after = Looped(samples, index + 1);
    return Bend{std::abs(at - before), std::abs(after - 2.0f * at + before)};
}

// The sharpest bends of a loop in the samples [from, to), which may run across the join.
Bend SharpestBend(const std::vector<float>& samples, std::ptrdiff_t from, std::ptrdiff_t to)
{
    Bend sharpest;
    for (std::ptrdiff_t i = from; i < to; ++i)
    {
        const Bend bend = BendAt(samples, i);
        sharpest.step = std::max(sharpest.step, bend.step);
        sharpest.change = std::max(sharpest.change, bend.change);
    }
    return sharpest;
}

TEST(Sounds, RegistersExactlyTheClipsTheGamePlays)
{
    AudioLibrary library;
    RegisterSounds(library);

    std::vector<std::string> expected;
    for (const ExpectedClip& clip : kExpectedClips)
    {
        expected.emplace_back(clip.name);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(library.Names(), expected);
}

TEST(Sounds, EveryClipLastsExactlyItsDeclaredLength)
{
    for (const ExpectedClip& clip : kExpectedClips)
    {
        SCOPED_TRACE(clip.name);
        const ClipData& data = SynthesisedLibrary().Samples(clip.name);
        const double declared =
            SynthesisedLibrary().Clip(clip.name).length * static_cast<double>(data.sampleRate);
        EXPECT_EQ(data.sampleRate, 44100);
        EXPECT_NEAR(static_cast<double>(data.samples.size()), declared, 1.0);
    }
}

TEST(Sounds, EveryClipIsAudibleAndNeverClips)
{
    for (const ExpectedClip& clip : kExpectedClips)
    {
        SCOPED_TRACE(clip.name);
        const std::vector<float>& samples = SamplesOf(clip.name);
        ASSERT_FALSE(samples.empty());
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
        EXPECT_LE(Peak(samples), 0.9f);
        EXPECT_GT(Peak(samples), 0.3f);
        EXPECT_GT(Rms(samples), 0.03);
    }
}

TEST(Sounds, EveryClipIsCentredWithoutDcOffset)
{
    for (const ExpectedClip& clip : kExpectedClips)
    {
        EXPECT_NEAR(Mean(SamplesOf(clip.name)), 0.0, 0.002) << clip.name;
    }
}

TEST(Sounds, OneShotsFadeInFromAndOutToSilence)
{
    for (const ExpectedClip& clip : kExpectedClips)
    {
        if (clip.loops)
        {
            continue;
        }
        SCOPED_TRACE(clip.name);
        const std::vector<float>& samples = SamplesOf(clip.name);
        EXPECT_LT(std::abs(samples.front()), 0.01f);
        EXPECT_LT(std::abs(samples.back()), 0.01f);
    }
}

TEST(Sounds, LoopsJoinWithoutAClick)
{
    // Across the join (from the last sample back to the first) the sound may bend no more
    // sharply than it does anywhere in the 10 ms either side of it.
    constexpr std::ptrdiff_t kNear = 441;
    for (const ExpectedClip& clip : kExpectedClips)
    {
        if (!clip.loops)
        {
            continue;
        }
        SCOPED_TRACE(clip.name);
        const std::vector<float>& samples = SamplesOf(clip.name);
        ASSERT_GT(samples.size(), static_cast<std::size_t>(4 * kNear));
        const Bend join = SharpestBend(samples, -1, 1);
        const Bend before = SharpestBend(samples, -kNear, -2);
        const Bend after = SharpestBend(samples, 2, kNear);
        EXPECT_LE(join.step, std::max(before.step, after.step));
        EXPECT_LE(join.change, std::max(before.change, after.change));
    }
}

TEST(Sounds, EachPotionHasItsOwnSound)
{
    constexpr std::array<std::string_view, 5> potions = {"potion_blue", "potion_red", "potion_green",
                                                         "potion_yellow", "potion_violet"};
    for (std::size_t a = 0; a < potions.size(); ++a)
    {
        for (std::size_t b = a + 1; b < potions.size(); ++b)
        {
            EXPECT_NE(SamplesOf(potions[a]), SamplesOf(potions[b])) << potions[a] << " and " << potions[b];
        }
    }
}

TEST(Sounds, SynthesisIsIdenticalOnEveryRun)
{
    // A fresh library, synthesised in the opposite order: neither a second run nor the order in
    // which clips are first played may change a single sample.
    AudioLibrary again;
    RegisterSounds(again);
    std::vector<std::string> names = again.Names();
    std::reverse(names.begin(), names.end());
    for (const std::string& name : names)
    {
        EXPECT_EQ(again.Samples(name).samples, SamplesOf(name)) << name;
    }
}

} // namespace
} // namespace moonbrew
