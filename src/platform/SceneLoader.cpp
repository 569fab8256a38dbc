/*
 * Keeps a builder for each build index and carries one pending load from request to hand-over.
 * Load starts it, each Tick moves it on, and TakeReadyScene gives the scene away once its handle
 * is done. Build gives null until SetServices has been called.
 */
#include "platform/SceneLoader.h"

#include <string>

#include "platform/Log.h"
#include "platform/Scene.h"

namespace moonbrew
{

SceneLoader::SceneLoader(Log& l) : log(l) {}

SceneLoader::~SceneLoader() = default;

void SceneLoader::Register(int buildIndex, Builder builder)
{
    builders[buildIndex] = std::move(builder);
}

std::vector<int> SceneLoader::BuildIndices() const
{
    std::vector<int> indices;
    for (const auto& [index, builder] : builders)
        indices.push_back(index);
    return indices;
}

std::unique_ptr<Scene> SceneLoader::Build(int buildIndex)
{
    const auto found = builders.find(buildIndex);
    if (found == builders.end() || !services)
        return nullptr;
    auto scene = std::make_unique<Scene>(*services, buildIndex);
    found->second(*scene);
    return scene;
}

std::shared_ptr<const LoadHandle> SceneLoader::Load(int buildIndex)
{
    auto handle = std::make_shared<LoadHandle>();
    handle->buildIndex = buildIndex;
    if (!Has(buildIndex))
    {
        log.Error("cannot load scene " + std::to_string(buildIndex) + ": no scene has that build index");
        return handle;
    }
    // A newer load replaces one still in progress.
    pending = handle;
    // A scene already built for the replaced load is dropped here, and that load's handle stays
    // not done.
    ready.reset();
    framesLeft = loadFrames;
    if (framesLeft == 0)
        Tick();
    return handle;
}

void SceneLoader::Tick()
{
    if (!pending || pending->done)
        return;
    if (!ready)
    {
        // With loadFrames at 2, two ticks count down and the third builds.
        if (framesLeft > 0)
        {
            --framesLeft;
            return;
        }
        ready = Build(pending->buildIndex);
        readyWaits = 0;
        if (!ready)
            return;
    }
    // Only a refusal raises the counter: 90 refusals keep the load waiting and the 91st finishes
    // it anyway.
    pending->done = !readyToShow || readyToShow(*ready) || ++readyWaits > kMostReadyWaits;
}

std::unique_ptr<Scene> SceneLoader::TakeReadyScene()
{
    if (!ready || !pending || !pending->done)
        return nullptr;
    pending.reset();
    // The index must be read before the move, which leaves ready null.
    activeIndex = ready->BuildIndex();
    return std::move(ready);
}

} // namespace moonbrew
