#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// Keeps a drifting strip of side-by-side tiles (its children) over the
// screen however far it drifts: a tile that has gone out at the left edge
// moves on past the last one at the right. The strip itself drifts on
// untouched, so the menu's background never runs out, even left open for
// days.
class EndlessStrip : public Cloneable<EndlessStrip, Behaviour>
{
public:
    const char* TypeName() const override { return "EndlessStrip"; }
    void VisitFields(FieldVisitor& v) override;

    float tileStep = 0.0f;  // canvas pixels between the tiles' centres
    float tileWidth = 0.0f; // canvas pixels

    void OnFrame() override;
};

} // namespace moonbrew
