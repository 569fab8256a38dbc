#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameController;

// Scrolls a background chunk to the left at the journey's speed while the
// run runs.
class BGmovementScript : public Cloneable<BGmovementScript, Behaviour>
{
public:
    const char* TypeName() const override { return "BGmovementScript"; }
    void VisitFields(FieldVisitor& v) override;

    GameController* gc = nullptr;

    void OnFrame() override;
};

} // namespace moonbrew
