#pragma once

// The whole game in a headless runtime for the benchmarks: an in-memory
// preference store, a quiet log, the game's sounds (never synthesised: the
// device is silent) and every scene registered.

#include <cstdint>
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
