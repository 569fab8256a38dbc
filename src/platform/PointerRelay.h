#pragma once

#include <functional>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Component.h"

namespace moonbrew
{

// Forwards the pointer's press, drag, release, enter and leave over its object
// to handlers that the scene configures. Each handler gets the relay's own
// object, so in a copy of a template it reaches the copy's parts. Disabling
// the relay silences it.
class PointerRelay : public Cloneable<PointerRelay>, public PointerHandler
{
public:
    using Handler = std::function<void(SceneObject&, const PointerEvent&)>;

    const char* TypeName() const override { return "PointerRelay"; }

    std::vector<Handler> onPress;
    std::vector<Handler> onDrag;
    std::vector<Handler> onRelease;
    std::vector<Handler> onEnter;
    std::vector<Handler> onLeave;

    void OnPointerPress(const PointerEvent& e) override { Forward(onPress, e); }
    void OnPointerDrag(const PointerEvent& e) override { Forward(onDrag, e); }
    void OnPointerRelease(const PointerEvent& e) override { Forward(onRelease, e); }
    void OnPointerEnter(const PointerEvent& e) override { Forward(onEnter, e); }
    void OnPointerLeave(const PointerEvent& e) override { Forward(onLeave, e); }

private:
    void Forward(const std::vector<Handler>& handlers, const PointerEvent& e);
};

} // namespace moonbrew
