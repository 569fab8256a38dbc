#pragma once

#include <string>
#include <vector>

#include "platform/Behaviour.h"

namespace moonbrew
{

// The tip display of a loading screen: when it first becomes active it shows
// one of its twelve tips, drawn at random, on the label of its third child.
class TipsScript : public Cloneable<TipsScript, Behaviour>
{
public:
    const char* TypeName() const override { return "TipsScript"; }
    void VisitFields(FieldVisitor& v) override;

    std::vector<std::string> tips;

    void OnCreated() override;
};

} // namespace moonbrew
