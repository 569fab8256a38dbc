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
    if (owner)
    {
        owner->GetScene().HierarchyChanged();
        owner->GetScene().RefreshLive(*this);
    }
}

bool Component::IsLive() const
{
    return enabled && owner && !owner->IsTemplate() && !owner->IsDestroyed() && owner->ActiveInTree() &&
           owner->GetScene().IsLive();
}

} // namespace moonbrew
