#pragma once

namespace moonbrew
{

class Scene;
class SceneObject;

// The loading screen every scene shows while the next scene loads: a calm
// backdrop, a row of rising bubbles and a tip display. Inactive until shown;
// drawn over everything else of its scene.
SceneObject& AddLoadingScreen(Scene& scene);

} // namespace moonbrew
