#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// Brings its object's first child back to full size each time the object is
// shown: the product box shrinks its contents to nothing when it closes.
class FullSizeOnShow : public Cloneable<FullSizeOnShow, Behaviour>
{
public:
    const char* TypeName() const override { return "FullSizeOnShow"; }

    void OnActivated() override;
};

} // namespace moonbrew
