/*
 * Asks for the load once, then suspends frame by frame until it is done; a load already done never
 * suspends.
 */
#include "shell/SceneLoading.h"

#include "platform/SceneLoader.h"

namespace moonbrew
{

Routine LoadYourAsyncScene(SceneLoader& loader, std::optional<int> buildIndex)
{
    const int target = buildIndex ? *buildIndex : loader.ActiveSceneIndex();
    const auto asyncLoad = loader.Load(target);
    while (!asyncLoad->done)
        co_await WaitFrame{};
}

} // namespace moonbrew
