#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

class AudioSource;

// Rings a coin's ding when the coin lights. Every coin of one kind shares one
// voice, and coins of a kind that light together (within a tenth of a second)
// ring once: a board full of medals sounds as one chord, not as a clatter.
class CoinDing : public Cloneable<CoinDing, Behaviour>
{
public:
    const char* TypeName() const override { return "CoinDing"; }
    void VisitFields(FieldVisitor& v) override { Visit(v, "voice", voice); }

    AudioSource* voice = nullptr;

    void OnActivated() override;
};

} // namespace moonbrew
