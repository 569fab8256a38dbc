#pragma once

#include "platform/Behaviour.h"

namespace moonbrew
{

// Drifts a menu background to the left at one unit per second, for as long
// as the menu is open.
class BGmovementScriptMenuScene : public Cloneable<BGmovementScriptMenuScene, Behaviour>
{
public:
    const char* TypeName() const override { return "BGmovementScriptMenuScene"; }

    void OnFrame() override;
};

} // namespace moonbrew
