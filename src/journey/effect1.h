#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameController;

// A potion's effect object; its name ("effect1" to "effect5") tells the
// kind. Activating it starts the effect, lowers the music while the potion's
// sound plays, and ends the effect after `duration` seconds.
class effect1 : public Cloneable<effect1, Behaviour>
{
public:
    const char* TypeName() const override { return "effect1"; }
    void VisitFields(FieldVisitor& v) override;

    float duration = 0.0f;
    GameController* gc = nullptr;
    SceneObject* bgMusic = nullptr;

    void OnActivated() override;
    void GetVolumeBackUp();

private:
    Routine HideMe();
    void SetMusicVolume(float from, float to);
};

} // namespace moonbrew
