#include "platform/PointerRelay.h"

namespace moonbrew
{

void PointerRelay::Forward(const std::vector<Handler>& handlers, const PointerEvent& e)
{
    // A handler may change the handlers or the object; run a snapshot.
    const auto snapshot = handlers;
    for (const Handler& handler : snapshot)
        handler(Object(), e);
}

} // namespace moonbrew
