/*
 * Slides its own object left in frames where the run is not paused, wrapping relative to the x it
 * had at start.
 */
#include "journey/ParallaxLayer.h"

#include "journey/GameController.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void ParallaxLayer::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
    Visit(v, "factor", factor);
    Visit(v, "tileWidth", tileWidth);
}

void ParallaxLayer::OnStart()
{
    startX = Object().localPosition.x;
}

void ParallaxLayer::OnFrame()
{
    if (!gc || gc->gamePaused)
        return;
    Vec3& p = Object().localPosition;
    p.x -= factor * gc->movementSpeed * Time().DeltaTime();
    // With width 10 and start 0, x = -10.2 becomes -0.2, keeping the overshoot. A zero width would
    // loop forever.
    if (tileWidth > 0.0f)
        while (p.x <= startX - tileWidth)
            p.x += tileWidth;
}

} // namespace moonbrew
