#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// Sits on a scene's music object and keeps it silent while the menu's music
// setting is off: each time the object becomes active its audio source gets
// `volume`, or 0 when the saved "gameMusic" holds 0. A missing setting counts
// as on, as the menu creates it.
class MusicSetting : public Cloneable<MusicSetting, Behaviour>
{
public:
    const char* TypeName() const override { return "MusicSetting"; }
    void VisitFields(FieldVisitor& v) override;

    float volume = 1.0f;

    void OnActivated() override;
};

} // namespace moonbrew
