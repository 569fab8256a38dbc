#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameController;

// The "Tap again!" hint of a run's first seconds: shown when the tap that
// starts the run has been made, it goes at the player's next tap (a press a
// screen control takes is none), or when the run stops.
class TapAgainHint : public Cloneable<TapAgainHint, Behaviour>
{
public:
    const char* TypeName() const override { return "TapAgainHint"; }
    void VisitFields(FieldVisitor& v) override { Visit(v, "gc", gc); }

    GameController* gc = nullptr;

    void OnFrame() override;
};

} // namespace moonbrew
