// The SDL2_mixer sound device on SDL's dummy audio driver: voices, their
// channels and ids, volume, pausing, and running without a device.

#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/Log.h"
#include "platform/SdlAudioDevice.h"

namespace moonbrew
{
namespace
{

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            previous = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (previous)
            setenv(name, previous->c_str(), 1);
        else
            unsetenv(name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

class SdlAudioDeviceTest : public ::testing::Test
{
protected:
    SdlAudioDeviceTest()
    {
        log.SetEchoToStderr(false);
        // Long enough that nothing ends by itself while a test runs.
        library.Register("hum", 5.0f,
                         []
                         {
                             ClipData clip;
                             clip.samples.resize(5 * 44100);
                             for (size_t i = 0; i < clip.samples.size(); ++i)
                                 clip.samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
                             return clip;
                         });
        device = SdlAudioDevice::Open(library, log);
    }

    int ChannelVolume(int voice) const { return Mix_Volume(device->ChannelOf(voice), -1); }

    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    Log log;
    AudioLibrary library;
    std::unique_ptr<SdlAudioDevice> device;
};

TEST_F(SdlAudioDeviceTest, EachVoicePlaysOnItsOwnChannel)
{
    ASSERT_NE(device, nullptr);
    std::set<int> voices;
    std::set<int> channels;
    // More than the channels there are at the start: more are made.
    for (int i = 0; i < SdlAudioDevice::kChannels + 8; ++i)
    {
        const int voice = device->Play(library.Clip("hum"), 1.0f, i % 2 == 0);
        ASSERT_GT(voice, 0);
        voices.insert(voice);
        channels.insert(device->ChannelOf(voice));
    }
    EXPECT_EQ(voices.size(), static_cast<size_t>(SdlAudioDevice::kChannels + 8));
    EXPECT_EQ(channels.size(), voices.size());
    EXPECT_EQ(channels.count(-1), 0u);
}

TEST_F(SdlAudioDeviceTest, StaleVoiceIdsDoNothing)
{
    ASSERT_NE(device, nullptr);
    const int first = device->Play(library.Clip("hum"), 1.0f, true);
    const int channel = device->ChannelOf(first);
    device->Stop(first);
    EXPECT_EQ(device->ChannelOf(first), -1);
    const int second = device->Play(library.Clip("hum"), 0.5f, true);
    EXPECT_NE(second, first);
    EXPECT_EQ(device->ChannelOf(second), channel) << "the freed channel is used again";
    device->SetVolume(first, 0.0f);
    device->Stop(first);
    EXPECT_EQ(device->ChannelOf(second), channel);
    EXPECT_EQ(ChannelVolume(second), MIX_MAX_VOLUME / 2);
}

TEST_F(SdlAudioDeviceTest, VolumeChangesWhilePlaying)
{
    ASSERT_NE(device, nullptr);
    const int voice = device->Play(library.Clip("hum"), 1.0f, true);
    EXPECT_EQ(ChannelVolume(voice), MIX_MAX_VOLUME);
    device->SetVolume(voice, 0.25f);
    EXPECT_EQ(ChannelVolume(voice), MIX_MAX_VOLUME / 4);
    device->SetVolume(voice, 3.0f);
    EXPECT_EQ(ChannelVolume(voice), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioDeviceTest, PausingHoldsEveryVoiceAndNewOnes)
{
    ASSERT_NE(device, nullptr);
    const int before = device->Play(library.Clip("hum"), 1.0f, true);
    device->SetPaused(true);
    const int during = device->Play(library.Clip("hum"), 1.0f, false);
    EXPECT_TRUE(Mix_Paused(device->ChannelOf(before)));
    EXPECT_TRUE(Mix_Paused(device->ChannelOf(during)));
    device->SetPaused(false);
    EXPECT_FALSE(Mix_Paused(device->ChannelOf(before)));
    EXPECT_FALSE(Mix_Paused(device->ChannelOf(during)));
}

TEST_F(SdlAudioDeviceTest, ClipWithoutSoundPlaysNothingAndIsLoggedOnce)
{
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->Play(AudioClip{}, 1.0f, false), 0);
    EXPECT_EQ(device->Play(AudioClip{"nothing", 1.0f}, 1.0f, false), 0);
    EXPECT_EQ(device->Play(AudioClip{"nothing", 1.0f}, 1.0f, false), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("'nothing'"), std::string::npos) << log.Lines()[0].text;
}

TEST(SdlAudioDeviceOpenTest, NoSoundDeviceGivesNothingAndOneLogLine)
{
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Log log;
    log.SetEchoToStderr(false);
    AudioLibrary library;
    EXPECT_EQ(SdlAudioDevice::Open(library, log), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

} // namespace
} // namespace moonbrew
