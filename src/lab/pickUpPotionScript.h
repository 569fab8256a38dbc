#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameControllerCraftingScene2;

// A holder object in the holders' panel: the drop target while the pointer
// is over it.
class pickUpPotionScript : public Cloneable<pickUpPotionScript, Behaviour>, public PointerHandler
{
public:
    const char* TypeName() const override { return "pickUpPotionScript"; }
    void VisitFields(FieldVisitor& v) override;

    GameControllerCraftingScene2* gc = nullptr;

    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerLeave(const PointerEvent&) override;
};

} // namespace moonbrew
