/*
 * Checks that an audio source keeps its playing state, playback time and volume by itself when no
 * sound device is there to report them. The fixture boots two sources: a short chime that waits
 * for Play, and looping music that starts with its object. Tests change activity, clip or volume
 * and step time through the runtime, then read the state back.
 */
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include "platform/AudioSource.h"
#include "platform/Scene.h"

namespace moonbrew
{
namespace
{

using test::TestRuntime;

// The test runtime has no sound device: every source keeps its own state.
class AudioSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rt.Boot(
            [&](Scene& s)
            {
                SceneObject& bell = s.Create("Bell");
                chime = &bell.Add<AudioSource>();
                chime->clip = AudioClip{"chime", 0.5f};
                SceneObject& radio = s.Create("Radio");
                music = &radio.Add<AudioSource>();
                music->clip = AudioClip{"theme", 3.0f};
                music->loop = true;
                music->playOnActivate = true;
            });
    }

    TestRuntime rt;
    AudioSource* chime = nullptr;
    AudioSource* music = nullptr;
};

TEST_F(AudioSourceTest, PlayAndStopKeepTheirStateWithoutASoundDevice)
{
    EXPECT_FALSE(chime->IsPlaying());
    chime->Play();
    EXPECT_TRUE(chime->IsPlaying());
    rt.Frames(3);
    EXPECT_GT(chime->PlaybackTime(), 0.0f);

    chime->Stop();
    EXPECT_FALSE(chime->IsPlaying());
}

TEST_F(AudioSourceTest, ClipThatDoesNotLoopStopsAfterItsLength)
{
    chime->Play();
    // The clip lasts 0.5 s. The checks at 0.45 s and 0.55 s leave a margin of about three frames
    // on either side of its end.
    rt.RunFor(0.45f);
    EXPECT_TRUE(chime->IsPlaying());
    rt.RunFor(0.1f);
    EXPECT_FALSE(chime->IsPlaying());
}

TEST_F(AudioSourceTest, LoopingClipPlaysOnPastItsLength)
{
    // More than two full lengths of the 3 s clip, so it has wrapped at least twice.
    rt.RunFor(7.0f);
    EXPECT_TRUE(music->IsPlaying());
}

TEST_F(AudioSourceTest, PlayOnActivatePlaysWhileActiveAndStopsWhenInactive)
{
    EXPECT_TRUE(music->IsPlaying());

    music->Object().SetActive(false);
    EXPECT_FALSE(music->IsPlaying());
    // Activation starts the clip again without a call to Play, with the playback time at zero.
    music->Object().SetActive(true);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_FLOAT_EQ(music->PlaybackTime(), 0.0f);

    // Disabling the component is enough to stop it, even though its object stays active.
    music->SetEnabled(false);
    EXPECT_FALSE(music->IsPlaying());
}

TEST_F(AudioSourceTest, SourceThatIsNotLiveOrHasNoClipDoesNotPlay)
{
    chime->Object().SetActive(false);
    chime->Play();
    EXPECT_FALSE(chime->IsPlaying());

    // The chime does not play on activation, so it is still silent here and the missing clip is
    // the only thing left to stop Play.
    chime->Object().SetActive(true);
    chime->clip = AudioClip{};
    chime->Play();
    EXPECT_FALSE(chime->IsPlaying());
}

TEST_F(AudioSourceTest, SourceStopsWhenItsObjectBecomesInactive)
{
    chime->Play();
    chime->Object().SetActive(false);
    EXPECT_FALSE(chime->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeIsKeptWithinZeroToOne)
{
    const struct
    {
        float set;
        // Values outside the range are clamped to the nearer end: -1 becomes 0 and 3 becomes 1.
        // Both ends are themselves allowed.
        float expected;
    } cases[] = {{-1.0f, 0.0f}, {0.0f, 0.0f}, {0.4f, 0.4f}, {1.0f, 1.0f}, {3.0f, 1.0f}};
    for (const auto& c : cases)
    {
        chime->SetVolume(c.set);
        EXPECT_FLOAT_EQ(chime->Volume(), c.expected) << "set to " << c.set;
    }
}

} // namespace
} // namespace moonbrew
