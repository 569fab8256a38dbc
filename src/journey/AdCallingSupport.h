#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// Lets the scene's content ask for the end-of-run screens (the end of the
// explosion, for instance): finds the journey controller by its tag.
class AdCallingSupport : public Cloneable<AdCallingSupport, Behaviour>
{
public:
    const char* TypeName() const override { return "AdCallingSupport"; }

    void CallAd();
};

} // namespace moonbrew
