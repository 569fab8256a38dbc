/*
 * Registers clips whose synthesisers count their calls, which shows when the library really
 * produces sound. Lengths, names and kinds are answered from the registration alone. Samples runs
 * the synthesiser on first use and caches the result, while Make runs it on every call and leaves
 * the cache alone. Registering a name again replaces all that was known under it.
 */
#include "platform/AudioLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

// A library of two clips whose synthesisers count how often they run.
class AudioLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The sample counts match the declared lengths at 44100 samples a second: 0.5 s is 22050
        // and 0.25 s is 11025.
        library.Register("whoosh", 0.5f, Counting(whooshCalls, 22050));
        library.Register("ding", 0.25f, Counting(dingCalls, 11025));
    }

    static AudioLibrary::Synthesiser Counting(int& calls, std::size_t sampleCount)
    {
        // The counter is captured by reference and must be alive whenever the library runs the
        // function. The sample count is copied, because the parameter is gone by then.
        return [&calls, sampleCount]
        {
            ++calls;
            return ClipData{44100, std::vector<float>(sampleCount, 0.1f)};
        };
    }

    AudioLibrary library;
    int whooshCalls = 0;
    int dingCalls = 0;
};

TEST_F(AudioLibraryTest, LengthsAndNamesAreKnownWithoutSynthesis)
{
    EXPECT_TRUE(library.Has("whoosh"));
    EXPECT_EQ(library.Clip("whoosh"), (AudioClip{"whoosh", 0.5f}));
    EXPECT_EQ(library.Clip("ding"), (AudioClip{"ding", 0.25f}));
    // Names come back sorted, not in the order of registration: whoosh was registered first.
    EXPECT_EQ(library.Names(), (std::vector<std::string>{"ding", "whoosh"}));
    EXPECT_EQ(whooshCalls, 0);
    EXPECT_EQ(dingCalls, 0);
}

TEST_F(AudioLibraryTest, SamplesAreSynthesisedOnFirstUseThenCached)
{
    const ClipData& first = library.Samples("whoosh");
    const ClipData& again = library.Samples("whoosh");

    // Equal addresses prove that the cached object itself is returned, not an equal copy.
    EXPECT_EQ(&first, &again);
    EXPECT_EQ(first.samples.size(), 22050u);
    EXPECT_EQ(whooshCalls, 1);
    EXPECT_EQ(dingCalls, 0);
}

TEST_F(AudioLibraryTest, CachedSamplesSurviveLaterRegistrations)
{
    // The reference is held across a hundred registrations. If growing the library moved its
    // cached clips, this reference would dangle.
    const ClipData& whoosh = library.Samples("whoosh");
    for (int i = 0; i < 100; ++i)
    {
        library.Register("extra" + std::to_string(i), 1.0f, Counting(dingCalls, 1));
    }

    EXPECT_EQ(&library.Samples("whoosh"), &whoosh);
    EXPECT_EQ(whoosh.samples.size(), 22050u);
}

TEST_F(AudioLibraryTest, MakeSynthesisesAfreshAndKeepsNothing)
{
    // What a sound device converts and keeps in its own format: the library holds no copy.
    EXPECT_EQ(library.Make("whoosh").samples.size(), 22050u);
    EXPECT_EQ(library.Make("whoosh").samples.size(), 22050u);
    EXPECT_EQ(whooshCalls, 2);
    // The first call still has to synthesise, since Make left nothing behind, and raises the count
    // from 2 to 3. The second is served from the cache.
    library.Samples("whoosh");
    library.Samples("whoosh");
    EXPECT_EQ(whooshCalls, 3);
    EXPECT_TRUE(library.Make("missing").samples.empty());
}

TEST_F(AudioLibraryTest, SongsAreTheClipsRegisteredAsSongs)
{
    library.Register("tune", 16.0f, Counting(dingCalls, 1), ClipKind::Song);
    EXPECT_TRUE(library.IsSong("tune"));
    EXPECT_FALSE(library.IsSong("whoosh"));
    EXPECT_FALSE(library.IsSong("missing"));
    // Without a kind the clip is an effect, so the new registration replaces the kind as well as
    // the length.
    library.Register("tune", 1.0f, Counting(dingCalls, 1));
    EXPECT_FALSE(library.IsSong("tune")) << "registered again as an effect";
}

TEST_F(AudioLibraryTest, UnknownNamesGiveEmptyResults)
{
    EXPECT_FALSE(library.Has("missing"));
    const AudioClip clip = library.Clip("missing");
    EXPECT_FALSE(clip);
    EXPECT_EQ(clip, AudioClip{});
    EXPECT_TRUE(library.Samples("missing").samples.empty());
    EXPECT_FALSE(library.Has(""));
    // Lookups that fail must not run the synthesiser of some other clip.
    EXPECT_EQ(whooshCalls + dingCalls, 0);
}

TEST_F(AudioLibraryTest, KnownClipHandleIsTrue)
{
    EXPECT_TRUE(library.Clip("ding"));
}

TEST_F(AudioLibraryTest, RegisteringANameAgainReplacesLengthAndSound)
{
    // Fills the cache first, so the test fails if Register leaves the old samples in place.
    library.Samples("ding");
    int replacementCalls = 0;
    library.Register("ding", 1.0f, Counting(replacementCalls, 44100));

    EXPECT_EQ(library.Clip("ding").length, 1.0f);
    EXPECT_EQ(library.Samples("ding").samples.size(), 44100u);
    EXPECT_EQ(replacementCalls, 1);
    // Still two names: ding was replaced, not added a second time.
    EXPECT_EQ(library.Names().size(), 2u);
}

TEST(AudioLibrary, DeclaredLengthStandsEvenWhenTheSynthesisedDataDiffers)
{
    // The data is what plays; the handle keeps what was declared (a test of the clips catches
    // the mismatch).
    AudioLibrary library;
    // A hundred samples last about 0.002 s, far from the declared 2 s, and neither value corrects
    // the other.
    library.Register("short", 2.0f, [] { return ClipData{44100, std::vector<float>(100, 0.0f)}; });

    EXPECT_EQ(library.Samples("short").samples.size(), 100u);
    EXPECT_EQ(library.Clip("short").length, 2.0f);
}

} // namespace
} // namespace moonbrew
