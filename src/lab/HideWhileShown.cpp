/*
 * Switches the listed objects opposite to its own; deactivation shows each one, whatever its state
 * was before it was hidden.
 */
#include "lab/HideWhileShown.h"

#include "platform/SceneObject.h"

namespace moonbrew
{

void HideWhileShown::VisitFields(FieldVisitor& v)
{
    Visit(v, "hidden", hidden);
}

void HideWhileShown::OnActivated()
{
    for (SceneObject* object : hidden)
        object->SetActive(false);
}

void HideWhileShown::OnDeactivated()
{
    for (SceneObject* object : hidden)
        object->SetActive(true);
}

} // namespace moonbrew
