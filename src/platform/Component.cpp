/*
 * Passes scene lookups on to the owning object and keeps the scene told when a component is
 * switched on or off.
 */
#include "platform/Component.h"

#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

Scene& Component::GetScene() const
{
    return owner->GetScene();
}

void Component::SetEnabled(bool on)
{
    if (enabled == on)
        return;
    enabled = on;
    // Before attachment there is no scene to tell.
    if (owner)
    {
        owner->GetScene().HierarchyChanged();
        owner->GetScene().RefreshLive(*this);
    }
}

} // namespace moonbrew
