#include "journey/BGmovementScript.h"

#include "journey/GameController.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void BGmovementScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
}

void BGmovementScript::OnFrame()
{
    if (gc->gamePaused)
        return;
    Vec3& p = Object().localPosition;
    p = {p.x - Time().DeltaTime() * gc->movementSpeed, p.y, 0.0f};
}

} // namespace moonbrew
