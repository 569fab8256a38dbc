/*
 * Gives game logic short paths to its scene's scheduler, camera and platform services, and turns
 * changes of the live state into behaviour events. Everything is reached through the scene, with
 * nothing cached here.
 */
#include "platform/Behaviour.h"

#include "platform/Scene.h"
#include "platform/SceneLoader.h"
#include "platform/Services.h"

namespace moonbrew
{

void Behaviour::StartRoutine(Routine routine)
{
    GetScene().Scheduler().Start(*this, std::move(routine));
}

void Behaviour::Invoke(std::function<void()> call, float seconds)
{
    GetScene().Scheduler().Invoke(*this, std::move(call), seconds);
}

Services& Behaviour::Platform() const
{
    return GetScene().Platform();
}

PreferenceStore& Behaviour::Prefs() const
{
    return Platform().prefs;
}

Random& Behaviour::Rand() const
{
    return Platform().random;
}

const Clock& Behaviour::Time() const
{
    return Platform().clock;
}

const Input& Behaviour::PlayerInput() const
{
    return Platform().input;
}

Log& Behaviour::Logger() const
{
    return Platform().log;
}

SceneLoader& Behaviour::Loader() const
{
    return Platform().loader;
}

Camera* Behaviour::MainCamera() const
{
    return GetScene().MainCamera();
}

void Behaviour::LiveChanged(bool live)
{
    if (!live)
    {
        OnDeactivated();
        return;
    }
    if (!created)
    {
        // Set before the call, so that if OnCreated switches the object off and on again, the
        // nested LiveChanged does not create it twice. OnActivated follows OnCreated on the first
        // activation.
        created = true;
        OnCreated();
    }
    OnActivated();
}

} // namespace moonbrew
