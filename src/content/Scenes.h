#pragma once

namespace moonbrew
{

class SceneLoader;

// Registers every scene of the game with its build index.
void RegisterScenes(SceneLoader& loader);

} // namespace moonbrew
