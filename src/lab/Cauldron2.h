#pragma once

#include "platform/Behaviour.h"
#include "platform/Math.h"

namespace moonbrew
{

class GameControllerCraftingScene2;

// The cauldron: arms itself as the drop target while the pointer is near or
// over it, and starts and ends boiling.
class Cauldron2 : public Cloneable<Cauldron2, Behaviour>, public PointerHandler
{
public:
    const char* TypeName() const override { return "Cauldron2"; }
    void VisitFields(FieldVisitor& v) override;

    GameControllerCraftingScene2* gc = nullptr;
    bool droppable = false;
    bool isBoiling = false;

    void OnStart() override;
    void OnFrame() override;
    void OnPointerEnter(const PointerEvent&) override;
    void OnPointerLeave(const PointerEvent&) override;

    void Boil();
    void StopFire();

private:
    // The reach test for a canvas point of the pointer.
    bool InReach(Vec2 pointer) const;
    void SetDroppableLook(bool on);
};

} // namespace moonbrew
