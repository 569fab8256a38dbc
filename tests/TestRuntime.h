#pragma once

// A runtime for tests: an in-memory preference store, a quiet log, no sound,
// a fixed seed, and scenes registered by the test.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include <memory>

#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"

namespace moonbrew::test
{

// Hears nothing, but remembers every clip it was asked to play.
class RecordingAudioDevice : public AudioDevice
{
public:
    int Play(const AudioClip& clip, float, bool) override
    {
        played.push_back(clip.name);
        return 0;
    }
    void SetVolume(int, float) override {}
    void Stop(int) override {}
    void SetPaused(bool) override {}
    bool Played(std::string_view clip) const
    {
        return std::find(played.begin(), played.end(), clip) != played.end();
    }

    std::vector<std::string> played;
};

class TestRuntime
{
public:
    explicit TestRuntime(std::uint64_t seed = 1)
    {
        log.SetEchoToStderr(false);
        prefs = PreferenceStore::InMemory(log);
        runtime = std::make_unique<Runtime>(log, *prefs, audio, device, seed);
    }

    // Registers `build` as scene `index`; Boot starts it.
    void Register(int index, std::function<void(Scene&)> build)
    {
        runtime->Loader().Register(index, std::move(build));
    }
    Scene& Boot(int index = 0)
    {
        runtime->Boot(index);
        return *runtime->ActiveScene();
    }
    Scene& Boot(std::function<void(Scene&)> build)
    {
        Register(0, std::move(build));
        return Boot(0);
    }

    Scene& ActiveScene() { return *runtime->ActiveScene(); }
    void Frame(float seconds = HeadlessDriver::kFrame) { runtime->Frame(seconds); }
    void Frames(int count, float seconds = HeadlessDriver::kFrame)
    {
        for (int i = 0; i < count; ++i)
            Frame(seconds);
    }
    // Runs frames until `seconds` of game time have passed.
    void RunFor(float seconds)
    {
        const double end = runtime->GetClock().Time() + seconds - 1e-6;
        while (runtime->GetClock().Time() < end)
            Frame();
    }
    void Queue(InputEvent::Kind kind, Vec2 at) { runtime->PlayerInput().Queue({kind, at, {}}); }
    // A key pressed and released, seen in the next frame.
    void Key(const std::string& name)
    {
        runtime->PlayerInput().Queue({InputEvent::Kind::Key, {}, name});
        Frame();
    }
    // A press in one frame and the release in the next, at a canvas point.
    void Tap(Vec2 at)
    {
        Queue(InputEvent::Kind::PointerDown, at);
        Frame();
        Queue(InputEvent::Kind::PointerUp, at);
        Frame();
    }

    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary audio;
    RecordingAudioDevice device;
    std::unique_ptr<Runtime> runtime;
};

} // namespace moonbrew::test
