#pragma once

// The whole game in a headless runtime for the benchmarks: an in-memory
// preference store, a quiet log, the game's sounds (never synthesised: the
// device is silent) and every scene registered.

#include <cstdint>
#include <ctime>
#include <memory>

#include "audio/Sounds.h"
#include "autopilot/Autopilot.h"
#include "content/Scenes.h"
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "shell/SceneLoading.h"

namespace moonbrew::bench
{

// Seconds of processor time this thread has used: what a benchmark compares
// holds on a machine busy with other work, where wall-clock time does not.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct GameRuntime
{
    explicit GameRuntime(std::uint64_t seed = 7)
    {
        log.SetEchoToStderr(false);
        prefs = PreferenceStore::InMemory(log);
        RegisterSounds(audio);
        runtime = std::make_unique<Runtime>(log, *prefs, audio, device, seed);
        RegisterScenes(runtime->Loader());
    }

    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary audio;
    SilentAudioDevice device;
    std::unique_ptr<Runtime> runtime;
};

// The journey in the headless runtime with the autopilot at the controls: a
// run that ends (a crash, or the energy gone) is started again, so every
// measured frame is a frame of flight.
class Flight
{
public:
    Flight() { Restart(); }

    // One frame as the headless driver runs it: the autopilot, then the frame.
    void Frame()
    {
        Choose();
        Run();
    }
    void Choose() { pilot->BeforeFrame(); }
    void Run() { runtime->Frame(HeadlessDriver::kFrame); }
    bool Over() const { return !witch->ActiveInTree(); }
    const Scene& ActiveScene() const { return *runtime->ActiveScene(); }
    void Restart()
    {
        runtime->Boot(scenes::kJourney);
        pilot = std::make_unique<Autopilot>(*runtime);
        witch = runtime->ActiveScene()->FindByName("Witch");
        // Past the tap to start, into the flight.
        for (int i = 0; i < 30; ++i)
            Frame();
    }

private:
    GameRuntime game;
    std::unique_ptr<Runtime>& runtime = game.runtime;
    std::unique_ptr<Autopilot> pilot;
    SceneObject* witch = nullptr;
};

} // namespace moonbrew::bench
