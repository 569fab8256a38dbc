/*
 * Hands the name of each object that enters this trigger to the journey controller's GetNext,
 * without filtering by tag.
 */
#include "journey/LimiterScript.h"

#include "journey/GameController.h"
#include "platform/Physics.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

void LimiterScript::VisitFields(FieldVisitor& v)
{
    Visit(v, "gc", gc);
}

void LimiterScript::OnTriggerBegin(Collider& other)
{
    gc->GetNext(other.Object().name);
}

} // namespace moonbrew
