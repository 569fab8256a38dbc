#pragma once

#include <nlohmann/json.hpp>

namespace moonbrew
{

class Component;
class PreferenceStore;
class Scene;
class SceneObject;

// The JSON pictures of a scene and of the preference store that the headless
// driver prints and tests read.
nlohmann::ordered_json DumpObject(const SceneObject& object);
nlohmann::ordered_json DumpScene(const Scene& scene, long long frame, double time,
                                 const SceneObject* only = nullptr);
nlohmann::ordered_json DumpPrefs(const PreferenceStore& prefs);
// A behaviour's fields by name.
nlohmann::ordered_json DumpFields(Component& component);

} // namespace moonbrew
