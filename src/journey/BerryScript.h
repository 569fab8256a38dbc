#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// The berry id now in a berry slot: 1 to 9.
class BerryScript : public Cloneable<BerryScript, Behaviour>
{
public:
    const char* TypeName() const override { return "BerryScript"; }
    void VisitFields(FieldVisitor& v) override { Visit(v, "berryID", berryID); }

    int berryID = 1;
};

} // namespace moonbrew
