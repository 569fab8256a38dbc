/*
 * Moves each child tile whose right edge has passed x = 0 to the right by whole laps.
 */
#include "shell/EndlessStrip.h"

#include "platform/SceneObject.h"

namespace moonbrew
{

void EndlessStrip::VisitFields(FieldVisitor& v)
{
    Visit(v, "tileStep", tileStep);
    Visit(v, "tileWidth", tileWidth);
}

void EndlessStrip::OnFrame()
{
    const float stripX = Object().localPosition.x;
    const float lap = tileStep * static_cast<float>(Object().ChildCount());
    // A lap of 0, with no children or no step, would keep the loop below from ending.
    if (lap <= 0.0f)
        return;
    for (SceneObject* tile : Object().Children())
        while (stripX + tile->localPosition.x + tileWidth / 2 < 0.0f)
            tile->localPosition.x += lap;
}

} // namespace moonbrew
