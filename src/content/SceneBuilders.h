#pragma once

namespace moonbrew
{

class Scene;

// One builder per scene: the objects, where they stand, their art, sound and
// behaviours, and how their references are wired.
void BuildIntroScene(Scene& scene);
void BuildMenuScene(Scene& scene);
void BuildJourneyScene(Scene& scene);
void BuildShopScene(Scene& scene);
void BuildAchievementsScene(Scene& scene);
void BuildLabScene(Scene& scene);
void BuildFirstLabScene(Scene& scene);

} // namespace moonbrew
