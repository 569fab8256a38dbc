#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class GameController;

// A backdrop layer of the journey made of side-by-side tiles whose edges
// join: while the run runs it slides left at `factor` times the world's
// speed, and after one tile's width it steps back by that width, which looks
// the same, so the layer never runs out.
class ParallaxLayer : public Cloneable<ParallaxLayer, Behaviour>
{
public:
    const char* TypeName() const override { return "ParallaxLayer"; }
    void VisitFields(FieldVisitor& v) override;

    GameController* gc = nullptr;
    float factor = 0.0f;
    float tileWidth = 0.0f; // world units between the tiles' centres

    void OnStart() override;
    void OnFrame() override;

private:
    float startX = 0.0f;
};

} // namespace moonbrew
