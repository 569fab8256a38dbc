#pragma once

#include <cstdint>
#include <memory>

#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"

namespace moonbrew
{

class AudioDevice;
class AudioLibrary;
class Log;
class PreferenceStore;
class Scene;

// The frame loop: input, scene start-ups, fixed physics steps, pointer
// events, frame updates, routines, animation and sound, destruction, and the
// switch to a newly loaded scene between frames. The window and the headless
// driver both run it; they differ only in where time and input come from and
// whether the frame is drawn.
class Runtime
{
public:
    Runtime(Log& log, PreferenceStore& prefs, AudioLibrary& audio, AudioDevice& audioDevice,
            std::uint64_t seed);
    ~Runtime();

    Services& Platform() { return services; }
    SceneLoader& Loader() { return loader; }
    Input& PlayerInput() { return input; }
    const Clock& GetClock() const { return clock; }
    Scene* ActiveScene() { return scene.get(); }
    // Frames run since the active scene started.
    long long SceneFrames() const { return sceneFrames; }
    // Scenes started since the program began, the first one included: a
    // scene loaded afresh counts even when it has the same build index.
    long long ScenesStarted() const { return scenesStarted; }

    // Builds and starts the first scene; false if there is no such scene.
    bool Boot(int buildIndex);
    // Runs one frame of the given duration (clamped to the clock's maximum).
    void Frame(float seconds);
    // The window went to the background: the scene hears of it at once.
    void FocusLost();
    // The program ends after its last frame: the scene hears of it, and what
    // it writes then is committed with the rest.
    void Quitting();

private:
    // Ends the running scene and starts `next` in its place.
    void Switch(std::unique_ptr<Scene> next);

    Clock clock;
    Input input;
    Random random;
    SceneLoader loader;
    Services services;
    std::unique_ptr<Scene> scene;
    long long sceneFrames = 0;
    long long scenesStarted = 0;
};

} // namespace moonbrew
