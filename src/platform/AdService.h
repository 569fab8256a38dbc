#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Assets.h"
#include "platform/RecordFile.h"
#include "platform/Services.h"
#include "platform/Settings.h"

namespace moonbrew
{

class Button;
class Image;
class Label;
class Scene;
class SceneObject;
class Services;

enum class ShowResult
{
    Failed,
    Skipped,
    Finished
};

struct ShowOptions
{
    std::function<void(ShowResult)> resultCallback;
};

// What the service keeps on disk between runs, where a real network's SDK keeps its cache. An impression is
// an ad that was put on screen; each one that has closed counts once as finished, skipped or failed.
struct AdRecord
{
    std::string gameId; // the last one initialised
    bool testMode = false;
    long long started = 0;
    long long finished = 0;
    long long skipped = 0;
    long long failed = 0;
    std::string lastImpression; // UTC ISO-8601 ("2024-05-01T18:30:00Z"), empty before the first one
};

// The pictures and the music of the video overlay, which the game supplies: a
// picture left empty is drawn as a plain shape, an unknown clip stays silent.
struct AdOverlayArt
{
    std::vector<Sprite> videoFrames; // the video, in a loop
    Sprite countdownRing;
    Sprite closeButton;
    Sprite closeIcon;
    Sprite rewardPlate;  // under "Reward earned!", so it reads over any video
    Sprite failurePanel; // the panel of a video that could not be played
    Sprite failureIcon;  // on that panel
    std::string music;   // a clip of the audio library
};

// Where the record lives in the data directory: ads/record.json.
std::filesystem::path AdRecordFilePath(const std::filesystem::path& dataDir);

// The rewarded-ad service: a local stand-in for a rewarded-video network that behaves like one from the
// game's side. After Initialize the one placement, "rewardedVideo", needs a moment before it is ready; Show
// puts a full-screen video overlay into the active scene, and the result arrives through the callback on a
// later Update, after the overlay is gone. Everything runs on the game thread.
class AdService : public SteppedService
{
public:
    // The scene the runtime is running now (Runtime::ActiveScene), where the overlay goes.
    using ActiveScene = std::function<Scene*()>;

    static constexpr const char* kRewardedVideo = "rewardedVideo";
    static constexpr double kReadyDelay = 1.5;       // seconds of game time to fetch a video
    static constexpr double kVideoLength = 5.0;      // seconds until the reward is earned
    static constexpr double kFailedShowLength = 3.0; // how long a failed video shows its message
    static constexpr int kOverlaySortOrder = 10000;  // above every canvas a scene has, loading screens too

    // Reads the record from `recordFile` and joins the services the runtime updates every frame; the
    // owner sets services.ads to the service once it is made.
    AdService(Services& services, AdMode mode, std::filesystem::path recordFile, ActiveScene activeScene);
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    // Initialises with the game identifier (7 decimal digits) and the test-mode flag. A second call
    // re-initialises: the readiness delay starts again. A bad identifier logs one error line and leaves the
    // service uninitialised, never ready.
    void Initialize(const std::string& gameId, bool testMode);
    bool IsInitialized() const { return initialized; }
    // Whether the placement can be shown now. Only "rewardedVideo" exists; other names are never ready.
    bool IsReady(const std::string& placementId) const;
    // Shows the placement full-screen. The callback runs exactly once, on a later Update, after the overlay
    // has closed; when nothing could be shown it gets Failed on the next Update.
    void Show(const std::string& placementId, ShowOptions options);
    // From a successful Show until its result is delivered.
    bool IsShowing() const { return phase != Phase::Idle; }
    // Called by the runtime once per frame, before the scene's frame.
    void Update(float seconds) override;

    const AdRecord& Record() const { return record; }

    // What the overlay shows; set by the owner with the game's art.
    AdOverlayArt art;

private:
    enum class Phase
    {
        Idle,
        Showing, // the overlay is up
        Closing  // closed, still on screen until the next update takes it away with its result
    };
    struct Result
    {
        std::function<void(ShowResult)> callback;
        ShowResult result;
    };
    // The overlay of the ad on screen. `alive` turns false when its root is destroyed, whoever destroys it
    // (this service, or the scene it belongs to), so nothing here is touched after it has gone.
    struct Overlay
    {
        Scene* scene = nullptr;
        SceneObject* root = nullptr;
        Label* countdown = nullptr;
        Image* ring = nullptr;
        SceneObject* rewardPlate = nullptr;
        Button* closeButton = nullptr;
        std::shared_ptr<bool> alive;
    };

    bool OverlayIsThere() const;
    void BuildOverlay(Scene& scene);
    void BuildVideo(Scene& scene);
    void BuildFailureMessage(Scene& scene);
    void AdvanceShow(float seconds, std::vector<Result>& due);
    void ShowCountdown();
    void CloseByPlayer();
    void Close(ShowResult result);
    void Finish(ShowResult result, std::vector<Result>& due);
    void SaveRecord();

    Services& services;
    const AdMode mode;
    RecordFile recordFile;
    const ActiveScene activeScene;

    bool initialized = false;
    double sinceFetchStarted = 0.0; // since Initialize or since the last ad closed
    Phase phase = Phase::Idle;
    Overlay overlay;
    double shownFor = 0.0;
    bool rewardEarned = false;
    ShowResult closingResult = ShowResult::Skipped;
    std::function<void(ShowResult)> showCallback;
    std::vector<Result> pending; // delivered on the next Update

    AdRecord record;
};

} // namespace moonbrew
