#include "platform/Runtime.h"

#include "platform/AudioDevice.h"
#include "platform/AudioSource.h"
#include "platform/PreferenceStore.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

Runtime::Runtime(Log& log, PreferenceStore& prefs, AudioLibrary& audio, AudioDevice& audioDevice,
                 std::uint64_t seed)
    : random(seed), loader(log), services(log, prefs, random, clock, input, audio, audioDevice, loader)
{
    loader.SetServices(services);
}

Runtime::~Runtime()
{
    scene.reset();
}

bool Runtime::Boot(int buildIndex)
{
    auto first = loader.Build(buildIndex);
    if (!first)
        return false;
    loader.SetActiveIndex(buildIndex);
    Switch(std::move(first));
    return true;
}

void Runtime::Switch(std::unique_ptr<Scene> next)
{
    scene.reset();
    scene = std::move(next);
    sceneFrames = 0;
    ++scenesStarted;
    // The sound device may let go of the songs the scene before played.
    std::vector<AudioClip> held;
    for (SceneObject* object : scene->AllObjects())
        for (AudioSource* source : object->GetAll<AudioSource>())
            held.push_back(source->clip);
    services.audioDevice.SceneChanged(held);
    scene->Start();
    services.prefs.Commit();
}

void Runtime::FocusLost()
{
    if (scene)
        scene->FocusLost();
    // A phone may end a program in the background without a word: what the
    // game has written goes to the disk now.
    services.prefs.Commit();
}

void Runtime::Quitting()
{
    if (scene)
        scene->Quitting();
    services.prefs.Commit();
}

void Runtime::Frame(float seconds)
{
    clock.BeginFrame(seconds);
    const auto events = input.BeginFrame();
    loader.Tick();
    for (SteppedService* service : services.Stepped())
        service->Update(clock.DeltaTime());
    if (scene)
    {
        scene->Frame(events);
        ++sceneFrames;
    }
    // Everything this frame wrote is saved as one transaction, off the frame's path.
    services.prefs.Commit();
    if (auto next = loader.TakeReadyScene())
        Switch(std::move(next));
    services.audioDevice.Update();
}

} // namespace moonbrew
