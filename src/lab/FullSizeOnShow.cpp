/*
 * Puts the first child back to scale one on activation, if there is one.
 */
#include "lab/FullSizeOnShow.h"

#include "platform/SceneObject.h"

namespace moonbrew
{

void FullSizeOnShow::OnActivated()
{
    if (SceneObject* first = Object().Child(0))
        first->localScale = {1.0f, 1.0f, 1.0f};
}

} // namespace moonbrew
