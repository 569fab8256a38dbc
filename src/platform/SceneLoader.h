#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace moonbrew
{

class Log;
class Scene;
class Services;

// What an asynchronous load reports: whether the new scene is ready. The
// switch itself happens between frames.
struct LoadHandle
{
    int buildIndex = -1;
    bool done = false;
};

// Scenes by build index. A load in single mode replaces every object,
// routine and delayed call of the current scene with the new scene's.
class SceneLoader
{
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneLoader(Log& log);
    ~SceneLoader();

    void Register(int buildIndex, Builder builder);
    bool Has(int buildIndex) const { return builders.count(buildIndex) > 0; }
    // Every registered build index, in increasing order.
    std::vector<int> BuildIndices() const;

    // Starts loading a scene. The new scene is built at once unless
    // `loadFrames` asks for a slower load; its handle is done when the scene is
    // ready, and the runtime switches to it before the next frame. An index
    // with no scene logs an error and gives a handle that is never done.
    std::shared_ptr<const LoadHandle> Load(int buildIndex);
    int ActiveSceneIndex() const { return activeIndex; }

    // How many frames a load takes before it is ready (0: at once). Tests use
    // it to see the waiting side of a load.
    int loadFrames = 0;
    // Asked once a frame, once the new scene is built, whether it may be
    // shown (the window waits for its art); a load waits for it at most
    // kMostReadyWaits frames. None: a built scene is ready at once.
    std::function<bool(const Scene&)> readyToShow;
    static constexpr int kMostReadyWaits = 90;

    // Runtime side: called once per frame, and between frames to take the
    // scene that is ready, if any.
    void SetServices(Services& s) { services = &s; }
    void Tick();
    std::unique_ptr<Scene> TakeReadyScene();
    // Builds a scene at once (the first scene of a run).
    std::unique_ptr<Scene> Build(int buildIndex);
    void SetActiveIndex(int index) { activeIndex = index; }

private:
    Log& log;
    Services* services = nullptr;
    std::map<int, Builder> builders;
    int activeIndex = -1;
    std::shared_ptr<LoadHandle> pending;
    int framesLeft = 0;
    int readyWaits = 0;
    std::unique_ptr<Scene> ready;
};

} // namespace moonbrew
