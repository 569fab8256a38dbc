#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// The intro's controller: wipes the saved state on the very first launch and
// hands over to the main menu when the intro sequence invokes NextScene.
class videoScript : public Cloneable<videoScript, Behaviour>
{
public:
    const char* TypeName() const override { return "videoScript"; }
    void VisitFields(FieldVisitor& v) override;

    SceneObject* loadingScreen = nullptr;

    void OnStart() override;
    // Invoked by the intro's content: the end of its sequence, or a tap.
    void NextScene();

private:
    Routine LoadYourAsyncScene();
};

} // namespace moonbrew
