#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class Body;
class Button;
class GameController;

// The witch: a tap lifts her, the sky limit holds her down, a hazard ends
// the run, a berry is handed to the journey controller. Also drinks the
// potion of a pressed holder button.
class PlayerScript : public Cloneable<PlayerScript, Behaviour>
{
public:
    const char* TypeName() const override { return "PlayerScript"; }
    void VisitFields(FieldVisitor& v) override;

    GameController* gc = nullptr;
    bool limitReached = false;
    SceneObject* effect1 = nullptr;
    SceneObject* effect2 = nullptr;
    SceneObject* effect3 = nullptr;
    SceneObject* effect4 = nullptr;
    SceneObject* effect5 = nullptr;
    bool flyWitch = false;

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnTriggerBegin(Collider& other) override;
    void OnTriggerEnd(Collider& other) override;

    // Bound to the click of each holder button, with that button.
    void UsePotion(Button* button);

    // The player tapped in this frame: the primary pointer went down beside
    // every screen control. A press a control takes (the pause, a holder) is
    // that control's alone.
    static bool TappedThisFrame(const Behaviour& reader);

private:
    Body& Rigidbody() const;
    // How many of the witch's collider parts overlap the sky-limit zone: one
    // passage is one kick and one hold, however many parts she is made of.
    int skyLimitParts = 0;
    SceneObject* EffectFor(int potionId) const;
};

} // namespace moonbrew
