#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// The x2 indicator of the yellow potion: shown by the journey while the
// effect lasts and not yet shown for it; hides itself 5 seconds after it is
// shown.
class Hide2X : public Cloneable<Hide2X, Behaviour>
{
public:
    const char* TypeName() const override { return "Hide2X"; }
    void VisitFields(FieldVisitor& v) override { Visit(v, "activated", activated); }

    bool activated = false;

    void OnActivated() override;
    void HideThis();
    // Shows the indicator; one that is already showing stays up and hides
    // 5 seconds from now instead.
    void Show();

private:
    Routine HideMe();
    // Each showing's number: only the hiding of the latest one hides.
    int showing = 0;
};

} // namespace moonbrew
