#pragma once

// The whole game in a headless runtime for the benchmarks: an in-memory
// preference store, a quiet log, the game's sounds (never synthesised: the
// device is silent) and every scene registered.

#include <cstdint>
#include <ctime>
#include <memory>

#include "audio/Sounds.h"
#include "content/Scenes.h"
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Runtime.h"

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

} // namespace moonbrew::bench
