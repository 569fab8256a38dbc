#include "platform/Runtime.h"

#include "platform/PreferenceStore.h"
#include "platform/Scene.h"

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
    scene.reset();
    scene = std::move(first);
    loader.SetActiveIndex(buildIndex);
    sceneFrames = 0;
    ++scenesStarted;
    scene->Start();
    services.prefs.Commit();
    return true;
}

void Runtime::FocusLost()
{
    if (scene)
        scene->FocusLost();
    // A phone may end a program in the background without a word: what the
    // game has written goes to the disk now.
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
    {
        scene.reset();
        scene = std::move(next);
        sceneFrames = 0;
        ++scenesStarted;
        scene->Start();
        services.prefs.Commit();
    }
}

} // namespace moonbrew
