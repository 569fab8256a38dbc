#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameController;

// The trigger zone left of the screen: a chunk that reaches it is recycled.
class LimiterScript : public Cloneable<LimiterScript, Behaviour>
{
public:
    const char* TypeName() const override { return "LimiterScript"; }
    void VisitFields(FieldVisitor& v) override;

    GameController* gc = nullptr;

    void OnTriggerBegin(Collider& other) override;
};

} // namespace moonbrew
