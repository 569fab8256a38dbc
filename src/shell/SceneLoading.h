#pragma once

#include <optional>

#include "platform/Routine.h"
#include "shell/SceneTable.h"

namespace moonbrew
{

class SceneLoader;

// The scene-loading routine every scene controller carries a copy of: asks
// the loader for the scene in single mode and then checks once per frame,
// from the very frame it asked, whether the load is done. The caller shows
// its loading screen first; the routine shows and hides nothing. With no
// index it loads the scene that is active when it starts (a reload).
// Each controller's named copy (LoadYourAsyncScene, LoadYourAsyncScene2, ...)
// is a one-line entry point with its fixed target.
Routine LoadYourAsyncScene(SceneLoader& loader, std::optional<int> buildIndex);

} // namespace moonbrew
