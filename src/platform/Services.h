#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Settings.h"

namespace moonbrew
{

class AdService;
class AudioDevice;
class AudioLibrary;
class Clock;
class Input;
class Log;
class PreferenceStore;
class Random;
class SceneLoader;
class StoreService;

// A platform service that moves with the game's clock (the ad network, the
// store): the runtime updates each one once a frame, before the scene's frame,
// so that its callbacks reach the game on the game thread.
class SteppedService
{
public:
    virtual ~SteppedService() = default;
    virtual void Update(float seconds) = 0;
};

// The platform services a running program offers its scenes. Everything the
// game needs of the outside world (time, input, storage, randomness, sound,
// ads, the store) comes through here, so tests and the headless driver can
// control it.
class Services
{
public:
    Services(Log& l, PreferenceStore& p, Random& r, Clock& c, Input& i, AudioLibrary& a, AudioDevice& d,
             SceneLoader& s)
        : log(l), prefs(p), random(r), clock(c), input(i), audio(a), audioDevice(d), loader(s)
    {
    }
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    Log& log;
    PreferenceStore& prefs;
    Random& random;
    Clock& clock;
    Input& input;
    AudioLibrary& audio;
    AudioDevice& audioDevice;
    SceneLoader& loader;
    AdService* ads = nullptr;
    StoreService* store = nullptr;
    // The platform services' settings (the ad game identifier, the ad mode).
    Settings settings;

    // The name of the running platform as SDL names it ("Linux", "Windows", "Mac OS X", "iOS", "Android").
    std::string PlatformName() const;

    // The services the runtime updates every frame, in the order they joined.
    void Join(SteppedService& service) { stepped.push_back(&service); }
    void Leave(SteppedService& service) { std::erase(stepped, &service); }
    const std::vector<SteppedService*>& Stepped() const { return stepped; }

    void Quit() { quitRequested = true; }
    bool QuitRequested() const { return quitRequested; }

private:
    std::vector<SteppedService*> stepped;
    bool quitRequested = false;
};

} // namespace moonbrew
