// The SDL2_mixer sound device on SDL's dummy audio driver: voices, their
// channels and ids, volume, pausing, and running without a device.

#include <SDL_mixer.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "audio/Sounds.h"
#include "content/Scenes.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Runtime.h"
#include "platform/SdlAudioDevice.h"
#include "shell/SceneTable.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

// Sets an environment variable for the life of the object.
class ScopedEnv
{
public:
    // The pointer to the name is kept as it is, so it must outlive the object; the callers here
    // pass literals.
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        // The old value is copied into a string, because setenv may invalidate what getenv
        // returned. An empty optional means that the variable was not set, which is different from
        // set to nothing.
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

// Five seconds of a soft tone: long enough that nothing ends by itself while a test runs.
ClipData Hum()
{
    ClipData clip;
    // 5 * 44100 = 220500 samples. The step of 0.05 radians per sample makes a tone of about 350
    // cycles a second.
    clip.samples.resize(5 * 44100);
    for (size_t i = 0; i < clip.samples.size(); ++i)
        clip.samples[i] = 0.2f * std::sin(static_cast<float>(i) * 0.05f);
    return clip;
}

// Holds a song's synthesis until the test lets it finish, as a slow song would.
class Gate
{
public:
    // Once open, the gate stays open: later waits pass straight through, and opening it again, as
    // the destructors do, changes nothing.
    void Open()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        // Called after the lock is released, so that a woken thread does not run straight into a
        // held mutex.
        opened.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(mutex);
        // The condition covers both a wake-up without cause and a gate that was opened before
        // anyone waited.
        opened.wait(lock, [&] { return open; });
    }

private:
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

// The returned function keeps a reference to the gate, so the gate has to outlive the device that
// may still be running it.
AudioLibrary::Synthesiser HeldSong(Gate& gate)
{
    return [&gate]
    {
        gate.Wait();
        return Hum();
    };
}

// Runs `step` until `done` holds, for at most a few seconds.
bool Eventually(const std::function<void()>& step, const std::function<bool()>& done)
{
    // The limit is twenty seconds and is used up only when the test is going to fail. The steady
    // clock is not affected by changes to the system time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until)
    {
        // The step comes before the check, so it runs at least once even if the condition already
        // holds.
        step();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

class SdlAudioDeviceTest : public ::testing::Test
{
protected:
    // The sounds are registered before the device opens, so that it finds the effect to make. Open
    // may give null, which is why the tests check the device first.
    SdlAudioDeviceTest()
    {
        log.SetEchoToStderr(false);
        library.Register("hum", 5.0f, Hum);
        library.Register("song", 5.0f, HeldSong(gate), ClipKind::Song);
        library.Register("next_song", 5.0f, Hum, ClipKind::Song);
        library.Register(
            "last_song", 5.0f,
            [this]
            {
                // Counted where the song is made; the test reads it after the device has been
                // closed.
                ++lastSongsMade;
                return Hum();
            },
            ClipKind::Song);
        device = SdlAudioDevice::Open(library, log);
    }
    // A test that stopped early may leave the slow song in the making.
    ~SdlAudioDeviceTest() override
    {
        // The order matters: closing waits for the song in the making, and with the gate shut that
        // song would never finish.
        gate.Open();
        device.reset();
    }

    // Until what the device's thread made is in its hands.
    bool UntilHeld(std::string_view clip)
    {
        // No frame loop runs in these tests, so Update is called here on each try.
        return Eventually([&] { device->Update(); }, [&] { return device->Holds(clip); });
    }

    // A volume of -1 asks SDL_mixer for the current value without changing it. The voice must have
    // a channel: a channel of -1 would mean all of them.
    int ChannelVolume(int voice) const { return Mix_Volume(device->ChannelOf(voice), -1); }

    // Members are built in this order and destroyed in reverse. The driver is therefore chosen
    // before the device opens, and the gate, log and library outlive the device that uses them.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    Gate gate;
    int lastSongsMade = 0;
    Log log;
    AudioLibrary library;
    std::unique_ptr<SdlAudioDevice> device;
};

TEST_F(SdlAudioDeviceTest, EffectsAreMadeSoonAfterTheDeviceOpensAndSongsOnlyWhenPlayed)
{
    ASSERT_NE(device, nullptr);
    // Waiting for the effect first gives the device time to work, so that the missing songs below
    // mean something.
    EXPECT_TRUE(UntilHeld("hum"));
    EXPECT_FALSE(device->Holds("song"));
    EXPECT_FALSE(device->Holds("next_song"));
    gate.Open();
}

TEST_F(SdlAudioDeviceTest, ASongsVoiceWaitsSilentlyForItsSongThenPlays)
{
    ASSERT_NE(device, nullptr);
    const int voice = device->Play(library.Clip("song"), 1.0f, true);
    // A voice waiting for its song already has a valid id; it is its channel that is missing.
    ASSERT_GT(voice, 0);
    device->Update();
    EXPECT_EQ(device->ChannelOf(voice), -1) << "not made yet";
    device->SetVolume(voice, 0.5f);
    gate.Open();
    ASSERT_TRUE(UntilHeld("song"));
    EXPECT_TRUE(device->Sounding("song"));
    // MIX_MAX_VOLUME is 128, so 64 is expected. Had the waiting voice dropped the change, the
    // channel would be at full volume.
    EXPECT_EQ(ChannelVolume(voice), MIX_MAX_VOLUME / 2) << "the volume set while it waited";
    // Made once: the next voice of the song plays at once.
    const int again = device->Play(library.Clip("song"), 1.0f, false);
    // Asked for without any further waiting, since the song is already held.
    EXPECT_GE(device->ChannelOf(again), 0);
}

TEST_F(SdlAudioDeviceTest, ASongStoppedBeforeItIsMadeNeverSounds)
{
    ASSERT_NE(device, nullptr);
    const int voice = device->Play(library.Clip("song"), 1.0f, true);
    // Stopping drops the voice, not the work: the song is still finished and held, as the next
    // wait shows.
    device->Stop(voice);
    gate.Open();
    ASSERT_TRUE(UntilHeld("song"));
    device->Update();
    EXPECT_EQ(device->ChannelOf(voice), -1);
    EXPECT_FALSE(device->Sounding("song"));
}

TEST_F(SdlAudioDeviceTest, ASceneThatDoesNotHoldASongLetsItGoAndEffectsStay)
{
    ASSERT_NE(device, nullptr);
    gate.Open();
    // Playing and stopping at once gets the song made without leaving a voice that uses it.
    device->Stop(device->Play(library.Clip("song"), 1.0f, true));
    ASSERT_TRUE(UntilHeld("song"));
    ASSERT_TRUE(UntilHeld("hum"));
    // The list names the clips that the next scene holds. A song missing from it is let go, while
    // an effect stays even when the list is empty.
    device->SceneChanged({library.Clip("song"), library.Clip("hum")});
    EXPECT_TRUE(device->Holds("song")) << "a song the next scene holds is kept";
    device->SceneChanged({library.Clip("hum")});
    EXPECT_FALSE(device->Holds("song"));
    device->SceneChanged({});
    EXPECT_TRUE(device->Holds("hum"));
    // Played again, it is made again.
    const int voice = device->Play(library.Clip("song"), 1.0f, true);
    ASSERT_TRUE(UntilHeld("song"));
    EXPECT_GE(device->ChannelOf(voice), 0);
}

TEST_F(SdlAudioDeviceTest, ASongStillBeingMadeWhenItsSceneEndsIsThrownAway)
{
    ASSERT_NE(device, nullptr);
    // Both songs are asked for while the gate is shut, so the first blocks the second.
    const int voice = device->Play(library.Clip("song"), 1.0f, true);
    const int next = device->Play(library.Clip("next_song"), 1.0f, true);
    // The new scene holds only the next song; the first is in the making.
    device->SceneChanged({library.Clip("next_song")});
    gate.Open();
    // Songs are made in the order asked: once the next one is in, the first is done with.
    ASSERT_TRUE(UntilHeld("next_song"));
    EXPECT_GE(device->ChannelOf(next), 0) << "the new scene's song was not let go";
    EXPECT_FALSE(device->Holds("song"));
    EXPECT_EQ(device->ChannelOf(voice), -1);
}

TEST_F(SdlAudioDeviceTest, ClosingWhileASongIsMadeFinishesOnlyThatOne)
{
    ASSERT_NE(device, nullptr);
    // With the effect out of the way, the next thing to be made is the held song.
    ASSERT_TRUE(UntilHeld("hum"));
    device->Play(library.Clip("song"), 1.0f, true);
    device->Play(library.Clip("last_song"), 1.0f, true);
    // Closing blocks this thread until the held song is finished, so another thread has to open
    // the gate. The short sleep lets the closing begin first; with the gate open earlier, the
    // device could go on to the last song.
    std::thread opener(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            gate.Open();
        });
    device.reset();
    // A thread that is still joinable when destroyed ends the program, so it is joined before the
    // check.
    opener.join();
    EXPECT_EQ(lastSongsMade, 0) << "what waited was dropped";
}

TEST_F(SdlAudioDeviceTest, EachVoicePlaysOnItsOwnChannel)
{
    ASSERT_NE(device, nullptr);
    std::set<int> voices;
    std::set<int> channels;
    // More than the channels there are at the start: more are made.
    for (int i = 0; i < SdlAudioDevice::kChannels + 8; ++i)
    {
        // Played without waiting for the effect to be held: an effect gets its channel straight
        // away, unlike a song. Looped and single voices alternate.
        const int voice = device->Play(library.Clip("hum"), 1.0f, i % 2 == 0);
        ASSERT_GT(voice, 0);
        voices.insert(voice);
        channels.insert(device->ChannelOf(voice));
    }
    EXPECT_EQ(voices.size(), static_cast<size_t>(SdlAudioDevice::kChannels + 8));
    EXPECT_EQ(channels.size(), voices.size());
    // Checked separately, because a single voice without a channel would still count as one
    // distinct value in the set.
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
    // Channels are used again but ids are not; that is how an old id can be told from the voice
    // now on its channel.
    EXPECT_NE(second, first);
    EXPECT_EQ(device->ChannelOf(second), channel) << "the freed channel is used again";
    // If the old id still led to the channel, these two calls would silence and then stop the
    // second voice.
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
    // A quarter of 128 is 32.
    EXPECT_EQ(ChannelVolume(voice), MIX_MAX_VOLUME / 4);
    // A volume above one is held at the maximum.
    device->SetVolume(voice, 3.0f);
    EXPECT_EQ(ChannelVolume(voice), MIX_MAX_VOLUME);
}

TEST_F(SdlAudioDeviceTest, PausingHoldsEveryVoiceAndNewOnes)
{
    ASSERT_NE(device, nullptr);
    const int before = device->Play(library.Clip("hum"), 1.0f, true);
    device->SetPaused(true);
    // Started during the pause, this voice must begin paused and be released together with the
    // older one.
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
    // Zero means that no voice was started. A clip without a name is passed over without a log
    // line.
    EXPECT_EQ(device->Play(AudioClip{}, 1.0f, false), 0);
    EXPECT_EQ(device->Play(AudioClip{"nothing", 1.0f}, 1.0f, false), 0);
    EXPECT_EQ(device->Play(AudioClip{"nothing", 1.0f}, 1.0f, false), 0);
    // Three failed plays give one line: the unnamed clip adds none, and the second try of the
    // named one is not reported again.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("'nothing'"), std::string::npos) << log.Lines()[0].text;
}

// The game's scenes on the SDL sound device, with the menu's song slow to make.
class GameSongsTest : public ::testing::Test
{
protected:
    GameSongsTest()
    {
        log.SetEchoToStderr(false);
        prefs = PreferenceStore::InMemory(log);
        RegisterSounds(library);
        // Comes after RegisterSounds so that these versions replace the game's own songs: one held
        // by the gate, the other quick to make.
        library.Register("music_menu", 5.0f, HeldSong(gate), ClipKind::Song);
        library.Register("music_achievements", 5.0f, Hum, ClipKind::Song);
        device = SdlAudioDevice::Open(library, log);
        // The runtime needs a device to refer to; without one it stays null and the tests stop at
        // their first check.
        if (!device)
            return;
        runtime = std::make_unique<Runtime>(log, *prefs, library, *device, 1);
        RegisterScenes(runtime->Loader());
    }
    ~GameSongsTest() override
    {
        // Opened first so that nothing waits on a held song. The runtime then goes before the
        // device it refers to.
        gate.Open();
        runtime.reset();
    }

    void Drive(const std::string& script)
    {
        std::istringstream in(script);
        std::ostringstream out;
        std::ostringstream err;
        HeadlessDriver driver(*runtime, out, err);
        // A failed ASSERT leaves this function alone, not the test that called it; the failure is
        // still recorded, with the driver's error text.
        ASSERT_EQ(driver.Run(in, "test"), 0) << err.str();
    }
    // Frames until the device holds the clip.
    bool UntilHeld(std::string_view clip)
    {
        // Whole frames are run here instead of Update, so the scene gets to react to the song
        // while waiting for it.
        return Eventually([&] { runtime->Frame(HeadlessDriver::kFrame); },
                          [&] { return device->Holds(clip); });
    }

    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    Gate gate;
    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary library;
    std::unique_ptr<SdlAudioDevice> device;
    std::unique_ptr<Runtime> runtime;
};

TEST_F(GameSongsTest, TheMenusSongPlaysOnceItIsMade)
{
    ASSERT_NE(device, nullptr);
    runtime->Boot(scenes::kMenu);
    Drive("frames 5\n");
    EXPECT_FALSE(device->Sounding("music_menu"));
    gate.Open();
    ASSERT_TRUE(UntilHeld("music_menu"));
    EXPECT_TRUE(device->Sounding("music_menu"));
}

TEST_F(GameSongsTest, MusicSwitchedOffBeforeTheSongIsMadeStaysSilentUntilSwitchedOn)
{
    ASSERT_NE(device, nullptr);
    runtime->Boot(scenes::kMenu);
    // The music is switched off while the menu's song is still held at the gate.
    Drive("frames 2\npress SettingsButton\npress GameMusicToggle\nframes 2\n");
    // Makes sure that the press reached the setting; otherwise the silence below would prove
    // nothing.
    ASSERT_EQ(prefs->GetInt(keys::kGameMusic), 0);
    gate.Open();
    // Switching the music off does not cancel the making of the song. That is why one frame is
    // enough to hear it after switching on again.
    ASSERT_TRUE(UntilHeld("music_menu"));
    Drive("frames 2\n");
    EXPECT_FALSE(device->Sounding("music_menu"));
    Drive("press GameMusicToggle\nframes 1\n");
    EXPECT_TRUE(device->Sounding("music_menu"));
}

TEST_F(GameSongsTest, ASceneLeftBeforeItsSongIsMadeNeverPlaysItAndTheNextSceneSongDoes)
{
    ASSERT_NE(device, nullptr);
    runtime->Boot(scenes::kMenu);
    // Leaves the menu for the achievements scene while the menu's song is still in the making.
    Drive("frames 2\nload " + std::to_string(scenes::kAchievements) + "\n");
    gate.Open();
    // The board's song is made after the menu's: once it is in, the menu's is done with.
    ASSERT_TRUE(UntilHeld("music_achievements"));
    EXPECT_TRUE(device->Sounding("music_achievements"));
    EXPECT_FALSE(device->Holds("music_menu"));
    EXPECT_FALSE(device->Sounding("music_menu"));
}

TEST(SdlAudioDeviceOpenTest, NoSoundDeviceGivesNothingAndOneLogLine)
{
    // Set for this test alone and put back when it ends. SDL has no driver of this name, so
    // opening fails.
    const ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    Log log;
    log.SetEchoToStderr(false);
    AudioLibrary library;
    // A failure is reported by a null result and an error in the log, so the caller can carry on
    // without sound.
    EXPECT_EQ(SdlAudioDevice::Open(library, log), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
}

} // namespace
} // namespace moonbrew
