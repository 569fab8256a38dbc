#include "content/Scenes.h"

#include "content/SceneBuilders.h"
#include "platform/SceneLoader.h"
#include "shell/SceneLoading.h"

namespace moonbrew
{

void RegisterScenes(SceneLoader& loader)
{
    loader.Register(scenes::kIntro, BuildIntroScene);
    loader.Register(scenes::kMenu, BuildMenuScene);
    loader.Register(scenes::kJourney, BuildJourneyScene);
    loader.Register(scenes::kShop, BuildShopScene);
    loader.Register(scenes::kAchievements, BuildAchievementsScene);
    loader.Register(scenes::kLab, BuildLabScene);
    loader.Register(scenes::kFirstLab, BuildFirstLabScene);
}

} // namespace moonbrew
