#include "platform/AdService.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <utility>

#include <unistd.h>

#include "platform/Animator.h"
#include "platform/AudioLibrary.h"
#include "platform/AudioSource.h"
#include "platform/Log.h"
#include "platform/RecordFile.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/Services.h"
#include "platform/Ui.h"
#include "platform/UiKit.h"

namespace moonbrew
{

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

// Frame durations add up in floats; a millisecond of slack keeps "after 1.5 s" true at the frame that
// reaches 1.5 s.
constexpr double kTimeSlack = 1e-3;
constexpr float kPictureFrameSeconds = 0.25f;
constexpr const char* kRewardText = "Reward earned!";
constexpr const char* kFailureTitle = "No video right now";
constexpr const char* kFailureText = "The video could not be played.\nTry again after your next flight.";

constexpr Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kBadgeColor{0.0f, 0.0f, 0.0f, 0.55f};
constexpr Color kBadgeText{1.0f, 0.84f, 0.42f, 1.0f};
// The failure screen: a night sky with a panel, and the reward's plate over the bright video.
constexpr Color kNightSky{0.106f, 0.09f, 0.251f, 1.0f};
constexpr Color kPale{0.93f, 0.92f, 1.0f, 1.0f};

// The layout, in canvas pixels: the badge top-left, the countdown ring beside the close button top-right.
using ui::kScreenCentre;
using ui::kScreenSize;
constexpr Vec2 kBadgeCentre{64.0f, 44.0f};
constexpr Vec2 kBadgeSize{76.0f, 44.0f};
constexpr float kCloseDiameter = 96.0f;
constexpr Vec2 kCloseCentre{1208.0f, 72.0f};
constexpr float kRingDiameter = 80.0f;
constexpr Vec2 kRingCentre{1092.0f, 72.0f};
// Once the reward is earned the ring is empty and its text needs the room to its left.
constexpr Vec2 kRewardTextCentre{900.0f, 72.0f};
constexpr Vec2 kRewardTextBox{360.0f, 60.0f};
constexpr Vec2 kRewardPlateSize{380.0f, 84.0f};
constexpr Vec2 kFailurePanelSize{820.0f, 380.0f};

const char* ResultName(ShowResult result)
{
    switch (result)
    {
    case ShowResult::Failed:
        return "failed";
    case ShowResult::Skipped:
        return "skipped";
    case ShowResult::Finished:
        return "finished";
    }
    return "failed";
}

// The kit's builders, giving back the part the overlay keeps.
Image& AddPicture(Scene& scene, SceneObject& parent, std::string name, std::string sprite, Vec2 centre,
                  Vec2 size)
{
    return *ui::AddImage(scene, parent, std::move(name), std::move(sprite), centre, size).Get<Image>();
}

Label& AddText(Scene& scene, SceneObject& parent, std::string name, std::string text, Vec2 centre, Vec2 box,
               float fontSize)
{
    return *ui::AddLabel(scene, parent, std::move(name), std::move(text), centre, box, fontSize).Get<Label>();
}

AnimationState PictureFrames(const std::vector<Sprite>& frames)
{
    AnimationState play;
    play.name = "play";
    play.frames = frames;
    play.frameDuration = kPictureFrameSeconds;
    play.loop = true;
    return play;
}

// ---- The record on disk ---------------------------------------------------------------------------

std::string UtcNow()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

json ToJson(const AdRecord& record)
{
    return json{{"gameId", record.gameId},
                {"testMode", record.testMode},
                {"started", record.started},
                {"finished", record.finished},
                {"skipped", record.skipped},
                {"failed", record.failed},
                {"lastImpression", record.lastImpression}};
}

template <class T>
T Require(const json& root, const char* key, bool (json::*isRightType)() const, const char* typeName)
{
    const auto found = root.find(key);
    if (found == root.end())
        throw RecordDamage{std::string("\"") + key + "\" is missing"};
    if (!((*found).*isRightType)())
        throw RecordDamage{std::string("\"") + key + "\" must be " + typeName + ", got " + found->dump()};
    return found->get<T>();
}

long long RequireCount(const json& root, const char* key)
{
    const long long count = Require<long long>(root, key, &json::is_number_integer, "a whole number");
    if (count < 0)
        throw RecordDamage{std::string("\"") + key + "\" must not be negative, got " + std::to_string(count)};
    return count;
}

AdRecord FromJson(const json& root)
{
    if (!root.is_object())
        throw RecordDamage{std::string("must hold a JSON object, got ") + root.type_name()};
    AdRecord record;
    record.gameId = Require<std::string>(root, "gameId", &json::is_string, "a string");
    record.testMode = Require<bool>(root, "testMode", &json::is_boolean, "true or false");
    record.started = RequireCount(root, "started");
    record.finished = RequireCount(root, "finished");
    record.skipped = RequireCount(root, "skipped");
    record.failed = RequireCount(root, "failed");
    record.lastImpression = Require<std::string>(root, "lastImpression", &json::is_string, "a string");
    return record;
}

} // namespace

fs::path AdRecordFilePath(const fs::path& dataDir)
{
    return dataDir / "ads" / "record.json";
}

AdService::AdService(Services& s, AdMode m, fs::path file, ActiveScene active)
    : services(s), mode(m), recordFile(std::move(file), "ad record", s.log), activeScene(std::move(active))
{
    recordFile.Read([this](const json& root) { record = FromJson(root); });
    services.Join(*this);
}

AdService::~AdService()
{
    services.Leave(*this);
    // An overlay still on screen must not call back into a service that is gone.
    if (!OverlayIsThere())
        return;
    overlay.closeButton->onClick.clear();
    overlay.scene->Destroy(*overlay.root);
}

void AdService::Initialize(const std::string& gameId, bool testMode)
{
    if (const auto problem = ValidateAdGameId(gameId))
    {
        initialized = false;
        services.log.Error("ads: cannot initialise: " + *problem);
        return;
    }
    initialized = true;
    sinceFetchStarted = 0.0;
    services.log.Info("ads: initialised " + gameId + (testMode ? " (test mode)" : ""));
    record.gameId = gameId;
    record.testMode = testMode;
    SaveRecord();
}

bool AdService::IsReady(const std::string& placementId) const
{
    return placementId == kRewardedVideo && initialized && mode != AdMode::None && phase == Phase::Idle &&
           sinceFetchStarted + kTimeSlack >= kReadyDelay;
}

void AdService::Show(const std::string& placementId, ShowOptions options)
{
    Scene* scene = activeScene ? activeScene() : nullptr;
    if (!IsReady(placementId) || !scene || !scene->IsLive())
    {
        services.log.Info("ads: '" + placementId + "' is not ready");
        pending.push_back({std::move(options.resultCallback), ShowResult::Failed});
        return;
    }
    BuildOverlay(*scene);
    phase = Phase::Showing;
    shownFor = 0.0;
    rewardEarned = false;
    showCallback = std::move(options.resultCallback);
    ++record.started;
    record.lastImpression = UtcNow();
    SaveRecord();
    services.log.Info("ads: showing " + placementId);
}

void AdService::Update(float seconds)
{
    // Results queued before this update go out now; any queued by the callbacks wait for the next one.
    std::vector<Result> due = std::exchange(pending, {});
    if (phase == Phase::Idle)
        sinceFetchStarted += seconds;
    else
        AdvanceShow(seconds, due);
    for (Result& r : due)
        if (r.callback)
            r.callback(r.result);
}

bool AdService::OverlayIsThere() const
{
    Scene* const current = activeScene ? activeScene() : nullptr;
    return overlay.alive && *overlay.alive && current == overlay.scene;
}

void AdService::AdvanceShow(float seconds, std::vector<Result>& due)
{
    if (!OverlayIsThere())
    {
        // Closed and destroyed at the end of the last frame, or taken away with its scene.
        Finish(phase == Phase::Closing ? closingResult : ShowResult::Skipped, due);
        return;
    }
    if (phase == Phase::Closing)
    {
        // The overlay goes in the frame its result goes out, so that what the
        // result opens (a reward, the end of the run) takes its place at once.
        overlay.root->SetActive(false);
        overlay.scene->Destroy(*overlay.root);
        Finish(closingResult, due);
        return;
    }
    shownFor += seconds;
    if (mode == AdMode::Fail)
    {
        if (shownFor + kTimeSlack >= kFailedShowLength)
            Close(ShowResult::Failed);
        return;
    }
    ShowCountdown();
}

void AdService::ShowCountdown()
{
    const double left = kVideoLength - shownFor;
    if (left > kTimeSlack)
    {
        overlay.countdown->text = std::to_string(static_cast<int>(std::ceil(left - kTimeSlack)));
        overlay.ring->SetFillAmount(static_cast<float>(left / kVideoLength));
        return;
    }
    if (rewardEarned)
        return;
    rewardEarned = true;
    overlay.ring->SetFillAmount(0.0f);
    overlay.rewardPlate->SetActive(true);
    Label& label = *overlay.countdown;
    label.text = kRewardText;
    label.size = kRewardTextBox;
    label.Object().localPosition = {kRewardTextCentre.x, kRewardTextCentre.y, 0.0f};
}

void AdService::CloseByPlayer()
{
    if (mode == AdMode::Fail)
        Close(ShowResult::Failed);
    else
        Close(rewardEarned ? ShowResult::Finished : ShowResult::Skipped);
}

// Runs inside a click or an update: the overlay stays on screen, so the
// button whose handler is running stays valid and the game beneath never
// shows bare; it goes, and the result goes out, on the next update.
void AdService::Close(ShowResult result)
{
    if (phase != Phase::Showing || !OverlayIsThere())
        return;
    phase = Phase::Closing;
    closingResult = result;
}

void AdService::Finish(ShowResult result, std::vector<Result>& due)
{
    switch (result)
    {
    case ShowResult::Failed:
        ++record.failed;
        break;
    case ShowResult::Skipped:
        ++record.skipped;
        break;
    case ShowResult::Finished:
        ++record.finished;
        break;
    }
    SaveRecord();
    services.log.Info(std::string("ads: closed, ") + ResultName(result));
    due.push_back({std::exchange(showCallback, {}), result});
    overlay = {};
    phase = Phase::Idle;
    sinceFetchStarted = 0.0;
}

void AdService::SaveRecord()
{
    recordFile.Write(ToJson(record));
}

// ---- The overlay ----------------------------------------------------------------------------------

void AdService::BuildOverlay(Scene& scene)
{
    SceneObject& root = ui::AddCanvas(scene, "AdVideo", kOverlaySortOrder);
    overlay = {};
    overlay.scene = &scene;
    overlay.root = &root;
    overlay.alive = std::make_shared<bool>(true);
    root.Add<ui::OverlayWatch>(overlay.alive);

    // Takes every press, so nothing beneath the advert reacts.
    ui::AddShade(scene, root, "AdBackdrop", kBlack);

    if (mode == AdMode::Fail)
        BuildFailureMessage(scene);
    else
        BuildVideo(scene);

    Image& badge = AddPicture(scene, root, "AdBadge", "", kBadgeCentre, kBadgeSize);
    badge.color = kBadgeColor;
    AddText(scene, badge.Object(), "Caption", "Ad", {0.0f, 0.0f}, kBadgeSize, 26.0f).color = kBadgeText;

    SceneObject& close =
        ui::AddRoundButton(scene, root, "AdCloseButton", art.closeButton.name, art.closeIcon.name,
                           kCloseCentre, kCloseDiameter, [this] { CloseByPlayer(); });
    overlay.closeButton = close.Get<Button>();
    // A phone's back button closes the advert as its close control does
    // (before the end the reward is lost). It comes first: the overlay
    // covers every control of the scene beneath it. The scene drops it from
    // the list when the overlay goes.
    scene.backControls.insert(scene.backControls.begin(), &close);
}

void AdService::BuildVideo(Scene& scene)
{
    SceneObject& root = *overlay.root;
    const std::string first = art.videoFrames.empty() ? std::string() : art.videoFrames.front().name;
    Image& picture = AddPicture(scene, root, "AdPicture", first, kScreenCentre, kScreenSize);
    Animator& animator = picture.Object().Add<Animator>();
    animator.states.push_back(PictureFrames(art.videoFrames));
    animator.Play("play");

    Image& ring = AddPicture(scene, root, "AdCountdownRing", art.countdownRing.name, kRingCentre,
                             {kRingDiameter, kRingDiameter});
    ring.fillMethod = FillMethod::Radial;
    overlay.ring = &ring;
    // Under the text once the reward is earned, so it reads over any picture.
    SceneObject& plate =
        ui::AddImage(scene, root, "AdRewardPlate", art.rewardPlate.name, kRewardTextCentre, kRewardPlateSize);
    plate.SetActive(false);
    overlay.rewardPlate = &plate;
    const std::string seconds = std::to_string(static_cast<int>(std::ceil(kVideoLength)));
    overlay.countdown =
        &AddText(scene, root, "AdCountdown", seconds, kRingCentre, {kRingDiameter, kRingDiameter}, 36.0f);

    // An unknown clip leaves the source silent.
    SceneObject& music = ui::AddLoopingSound(scene, &root, "AdMusic", services.audio.Clip(art.music), 1.0f);
    music.localPosition = {kScreenCentre.x, kScreenCentre.y, 0.0f};
    music.Get<AudioSource>()->Play();
}

void AdService::BuildFailureMessage(Scene& scene)
{
    SceneObject& root = *overlay.root;
    root.FindInChildren("AdBackdrop")->Get<Image>()->color = kNightSky;
    Image& panel =
        AddPicture(scene, root, "AdFailurePanel", art.failurePanel.name, kScreenCentre, kFailurePanelSize);
    AddPicture(scene, panel.Object(), "AdFailureIcon", art.failureIcon.name, {0.0f, -105.0f},
               {110.0f, 110.0f});
    AddText(scene, panel.Object(), "AdFailureTitle", kFailureTitle, {0.0f, -5.0f}, {700.0f, 70.0f}, 52.0f)
        .color = kBadgeText;
    AddText(scene, panel.Object(), "AdMessage", kFailureText, {0.0f, 90.0f}, {640.0f, 100.0f}, 34.0f).color =
        kPale;
}

} // namespace moonbrew
