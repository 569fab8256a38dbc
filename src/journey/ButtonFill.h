#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameController;

// Drains a holder button's picture over the drunk potion's duration, then
// unlocks the holders that still hold a potion.
class ButtonFill : public Cloneable<ButtonFill, Behaviour>
{
public:
    const char* TypeName() const override { return "ButtonFill"; }
    void VisitFields(FieldVisitor& v) override;

    bool consume = false;
    float duration = 0.0f;
    float changer = 0.0f;
    GameController* gc = nullptr;

    void OnStart() override;
    void OnFrame() override;
};

} // namespace moonbrew
