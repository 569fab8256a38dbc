#pragma once

#include <vector>

#include "platform/Behaviour.h"

namespace moonbrew
{

// Hides the objects it lists while its own object is shown, and shows them
// again when it is hidden: the holders' panel opens over the lab's buttons at
// its left, which would otherwise peek out from under it, half covered and
// still answering a press.
class HideWhileShown : public Cloneable<HideWhileShown, Behaviour>
{
public:
    const char* TypeName() const override { return "HideWhileShown"; }
    void VisitFields(FieldVisitor& v) override;

    std::vector<SceneObject*> hidden;

    void OnActivated() override;
    void OnDeactivated() override;
};

} // namespace moonbrew
