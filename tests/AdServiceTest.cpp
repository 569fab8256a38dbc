/*
 * Drives the rewarded-video service through frames, taps and keys in a test runtime, with its
 * record file in a temporary folder. The usual path is StartService, Initialize, a wait for the
 * video, ShowVideo, and then a tap, key, failure or scene change that ends it. Results come
 * through a callback on a later frame than their cause, so tests often check that none has arrived
 * and then run another frame. A button beneath the advert counts presses that get through, and a
 * new service on the same record path stands for a new run of the game.
 */
#include "platform/AdService.h"

#include "TempFolder.h"
#include "TestFiles.h"
#include "TestRuntime.h"
#include "content/AdVideoArt.h"
#include "platform/AudioSource.h"
#include "platform/Ui.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

namespace fs = std::filesystem;

// Seven digits, a form the service accepts; the five-digit "35812" is refused in a test below.
constexpr const char* kGameId = "3581240";
constexpr const char* kVideo = AdService::kRewardedVideo;

using testsupport::Errors;
using testsupport::ReadText;

// "2024-05-01T18:30:00Z": digits where the pattern has 9, the rest as written.
bool IsUtcTimestamp(const std::string& text)
{
    // Only the shape is checked, so a month of 99 would pass. The lengths are compared first,
    // which keeps the loop inside both strings.
    const std::string pattern = "9999-99-99T99:99:99Z";
    if (text.size() != pattern.size())
        return false;
    // isdigit is undefined for a negative char, hence the cast to unsigned char.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    return true;
}

// A scene with one full-screen button on a canvas drawn as high as a loading screen, so any press that gets
// past the advert is counted.
class AdServiceTest : public ::testing::Test
{
protected:
    AdServiceTest()
    {
        // Both scene indexes are built alike, so after a switch from 0 to 1 the same names can be
        // looked up and the same click counter goes on.
        auto build = [this](Scene& scene)
        {
            SceneObject& canvas = scene.Create("Canvas");
            canvas.Add<Canvas>().sortOrder = 100;
            SceneObject& beneath = scene.Create("Beneath", &canvas);
            // Centred on 640, 360 and 1280 by 720 in size, the button lies under each point the
            // tests tap.
            beneath.localPosition = {640.0f, 360.0f, 0.0f};
            beneath.Add<Image>(Sprite{}, Vec2{1280.0f, 720.0f});
            beneath.Add<Button>().AddClick([this] { ++clicksBeneath; });
            // The scene's own back control: the advert's close button goes before it.
            scene.backControls = {&beneath};
        };
        game.Register(0, build);
        game.Register(1, build);
        game.Boot(0);
    }
    // ads is declared after game and so is destroyed before it. Clearing the platform's pointer
    // first keeps it from dangling while the runtime is torn down.
    ~AdServiceTest() override { game.runtime->Platform().ads = nullptr; }

    fs::path RecordPath() const { return folder.Path() / "ads" / "record.json"; }

    // The moved-aside copies of the record, oldest first.
    std::vector<fs::path> DamagedCopies() const
    {
        // Iterating a folder that does not exist throws, so the ads folder must have been made
        // before this is called.
        std::vector<fs::path> copies;
        for (const auto& entry : fs::directory_iterator(RecordPath().parent_path()))
            if (entry.path().filename().string().starts_with("record.json.damaged-"))
                copies.push_back(entry.path());
        // Order by name is taken as order of age; the damaged-record test relies on the last
        // element being the newest copy.
        std::sort(copies.begin(), copies.end());
        return copies;
    }

    AdService& StartService(AdMode mode)
    {
        // The old service is unhooked and destroyed before the new one is built, so two of them
        // never use the record file at once. A new service reads the record as it is constructed,
        // which is what makes a second call act like a restart of the game.
        game.runtime->Platform().ads = nullptr;
        ads.reset();
        // The lambda looks up the active scene when it is called, not when the service is made, so
        // an advert opens in the right scene after a switch.
        ads = std::make_unique<AdService>(game.runtime->Platform(), mode, RecordPath(),
                                          [this] { return game.runtime->ActiveScene(); });
        ads->art = AdVideoArt();
        game.runtime->Platform().ads = ads.get();
        return *ads;
    }
    // A service that has been initialised and has waited for its video.
    AdService& ReadyService(AdMode mode = AdMode::Ready)
    {
        AdService& service = StartService(mode);
        service.Initialize(kGameId, true);
        game.RunFor(AdService::kReadyDelay);
        return service;
    }

    // Shows the video and notes each result, the frame it arrived in, and whether the overlay was still
    // there to be seen when it did.
    void ShowVideo(const std::string& placement = kVideo)
    {
        // Results add up over all the shows of one test, while resultFrame and
        // overlayVisibleAtResult describe only the latest one.
        ads->Show(placement, {[this](ShowResult result)
                              {
                                  results.push_back(result);
                                  resultFrame = game.runtime->GetClock().FrameCount();
                                  // An overlay that has been removed and one that is merely
                                  // inactive both count as not visible.
                                  const SceneObject* o = game.ActiveScene().FindByName("AdVideo");
                                  overlayVisibleAtResult = o && o->ActiveInTree();
                              }});
    }

    SceneObject* Find(std::string_view name) { return game.ActiveScene().FindByName(name); }
    Vec2 CentreOf(std::string_view name)
    {
        // The object must exist, because the null that Find returns for a missing one is not
        // checked. Its world position serves directly as a pointer position.
        const Vec3 p = Find(name)->WorldPosition();
        return {p.x, p.y};
    }
    long long FrameCount() const { return game.runtime->GetClock().FrameCount(); }

    // Members are destroyed in reverse order, first the service, then the runtime, then the
    // folder. Both the platform and the place of the record thus outlast the service that uses
    // them.
    testsupport::TempFolder folder;
    test::TestRuntime game;
    std::unique_ptr<AdService> ads;
    int clicksBeneath = 0;
    std::vector<ShowResult> results;
    long long resultFrame = -1;
    bool overlayVisibleAtResult = false;
};

TEST_F(AdServiceTest, VideoIsReadyOnlyAfterTheFetchDelayAndStaysReady)
{
    AdService& service = StartService(AdMode::Ready);
    EXPECT_FALSE(service.IsReady(kVideo));
    service.Initialize(kGameId, false);
    EXPECT_TRUE(service.IsInitialized());
    // 1.4 s is just short of the delay and 1.5 s reaches it. A fetched video does not expire, so
    // it is still ready 20 s later.
    game.RunFor(1.4f);
    EXPECT_FALSE(service.IsReady(kVideo));
    game.RunFor(0.1f);
    EXPECT_TRUE(service.IsReady(kVideo));
    game.RunFor(20.0f);
    EXPECT_TRUE(service.IsReady(kVideo));
    EXPECT_FALSE(service.IsReady("interstitial"));
    EXPECT_FALSE(service.IsReady(""));
}

TEST_F(AdServiceTest, NoneModeIsNeverReady)
{
    AdService& service = StartService(AdMode::None);
    service.Initialize(kGameId, false);
    // Thirty seconds are far past the fetch delay, so it is the mode that withholds the video and
    // not the time. Initialising still succeeds.
    game.RunFor(30.0f);
    EXPECT_TRUE(service.IsInitialized());
    EXPECT_FALSE(service.IsReady(kVideo));
}

TEST_F(AdServiceTest, ReinitialisingRestartsTheReadinessDelay)
{
    AdService& service = StartService(AdMode::Ready);
    service.Initialize(kGameId, false);
    game.RunFor(1.0f);
    service.Initialize(kGameId, false);
    game.RunFor(1.0f);
    // Two seconds have passed since the first call but only one since the second, so a delay
    // counted from the first would already be over here. Half a second more completes the second
    // delay, and a third call takes readiness away at once.
    EXPECT_FALSE(service.IsReady(kVideo));
    game.RunFor(0.5f);
    EXPECT_TRUE(service.IsReady(kVideo));
    service.Initialize(kGameId, false);
    EXPECT_FALSE(service.IsReady(kVideo));
}

TEST_F(AdServiceTest, BadGameIdLogsOneErrorAndNeverBecomesReady)
{
    AdService& service = StartService(AdMode::Ready);
    // The id is too short, so initialising is refused and no wait can make the video ready. The
    // single error must quote the id, so that a reader of the log can find the wrong setting.
    service.Initialize("35812", true);
    game.RunFor(5.0f);
    EXPECT_FALSE(service.IsInitialized());
    EXPECT_FALSE(service.IsReady(kVideo));
    const auto errors = Errors(game.log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'35812'"), std::string::npos) << errors[0];
}

TEST_F(AdServiceTest, OverlayCoversEverythingWithTheVideoCountdownAndCloseButton)
{
    // The music plays only if its clip is registered; the test of missing music leaves this line
    // out.
    game.audio.Register("ad_music", 8.0f, [] { return ClipData{}; });
    ReadyService();
    ShowVideo();
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_FALSE(ads->IsReady(kVideo));

    SceneObject* root = Find("AdVideo");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->Get<Canvas>(), nullptr);
    // The scene's canvas is drawn at 100, as high as a loading screen, so the advert has to sort
    // above that to cover it.
    EXPECT_GT(root->Get<Canvas>()->sortOrder, 100);
    const Image& backdrop = *Find("AdBackdrop")->Get<Image>();
    EXPECT_TRUE(backdrop.raycastTarget);
    EXPECT_EQ(backdrop.size, (Vec2{1280.0f, 720.0f}));
    EXPECT_EQ(Find("AdBadge")->GetInChildren<Label>()->text, "Ad");

    SceneObject& close = *Find("AdCloseButton");
    EXPECT_TRUE(close.IsDescendantOf(*root));
    ASSERT_NE(close.Get<Button>(), nullptr);
    EXPECT_EQ(close.Get<Image>()->sprite.name, "button_round");
    EXPECT_EQ(close.Get<Image>()->size, (Vec2{96.0f, 96.0f}));
    ASSERT_EQ(close.ChildCount(), 1);
    EXPECT_EQ(close.Child(0)->Get<Image>()->sprite.name, "icon_close");
    EXPECT_GT(close.WorldPosition().x, 1100.0f);
    EXPECT_LT(close.WorldPosition().y, 150.0f);

    const AudioSource* music = root->GetInChildren<AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->clip.name, "ad_music");
    EXPECT_TRUE(music->IsPlaying());

    // The countdown shows whole seconds left while the ring drains, then the reward.
    const Label& countdown = *Find("AdCountdown")->Get<Label>();
    const Image& ring = *Find("AdCountdownRing")->Get<Image>();
    EXPECT_EQ(ring.sprite.name, "ad_countdown_ring");
    EXPECT_EQ(ring.fillMethod, FillMethod::Radial);
    EXPECT_EQ(countdown.text, "5");
    const Image& picture = *Find("AdPicture")->Get<Image>();
    EXPECT_EQ(picture.sprite.name, "ad_video_frame_1");
    float lastFill = ring.FillAmount();
    // One second of video takes one off the label, from "5" at the start to "1" after four
    // seconds. The fifth second replaces the number with the reward text and leaves the ring
    // empty.
    for (const char* expected : {"4", "3", "2", "1"})
    {
        game.RunFor(1.0f);
        EXPECT_EQ(countdown.text, expected);
        EXPECT_LT(ring.FillAmount(), lastFill);
        lastFill = ring.FillAmount();
    }
    game.RunFor(1.0f);
    EXPECT_EQ(countdown.text, "Reward earned!");
    EXPECT_EQ(ring.FillAmount(), 0.0f);
    // Watching to the end reports nothing by itself. The advert stays up until it is closed, and
    // the result goes out after that.
    EXPECT_TRUE(results.empty());
}

TEST_F(AdServiceTest, PictureCyclesThroughItsFramesEveryQuarterSecond)
{
    ReadyService();
    ShowVideo();
    const Image& picture = *Find("AdPicture")->Get<Image>();
    std::vector<std::string> seen;
    // Looked at midway through each frame's quarter second.
    game.RunFor(0.1f);
    // The looks fall at 0.1, 0.35, 0.6 and 0.85 s, each in a different quarter second. There are
    // three pictures, so the fourth look finds the first again.
    for (int i = 0; i < 4; ++i)
    {
        seen.push_back(picture.sprite.name);
        game.RunFor(0.25f);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ad_video_frame_1", "ad_video_frame_2", "ad_video_frame_3",
                                              "ad_video_frame_1"}));
}

TEST_F(AdServiceTest, MissingMusicLeavesTheAdvertSilent)
{
    ReadyService();
    ShowVideo();
    // The audio source is made even when there is no clip for it. It stays silent, and the advert
    // runs on as usual.
    const AudioSource* music = Find("AdVideo")->GetInChildren<AudioSource>();
    ASSERT_NE(music, nullptr);
    EXPECT_FALSE(music->IsPlaying());
    game.RunFor(1.0f);
    EXPECT_TRUE(ads->IsShowing());
}

struct CloseCase
{
    float watchSeconds;
    ShowResult expected;
    bool byBackKey = false; // a phone's back button, not a tap on the close control
};

class AdCloseTest : public AdServiceTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(AdCloseTest, CloseButtonReportsOnceOnALaterFrameAfterTheOverlayHasGone)
{
    ReadyService();
    ShowVideo();
    game.RunFor(GetParam().watchSeconds);
    if (GetParam().byBackKey)
        game.Key("escape");
    else
        game.Tap(CentreOf("AdCloseButton"));
    // Taken after the tap or key has run its own frames, so a result with a greater frame number
    // must come from a later update.
    const long long clickFrame = FrameCount();

    // The overlay stays on screen through the click's frame, so the game
    // beneath never shows bare for a frame; it goes as the result goes out,
    // on the next update, before what the result opens is drawn.
    EXPECT_TRUE(results.empty());
    ASSERT_NE(Find("AdVideo"), nullptr);
    EXPECT_TRUE(Find("AdVideo")->ActiveInTree());
    EXPECT_TRUE(ads->IsShowing());
    game.Frame();
    ASSERT_EQ(results, (std::vector<ShowResult>{GetParam().expected}));
    EXPECT_GT(resultFrame, clickFrame);
    EXPECT_FALSE(overlayVisibleAtResult);
    EXPECT_FALSE(ads->IsShowing());
    EXPECT_EQ(Find("AdVideo"), nullptr);

    // Three more seconds show that the result is not given out twice.
    game.RunFor(3.0f);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(clicksBeneath, 0);
    // With the advert gone the back key is the scene's again.
    game.Key("escape");
    // The button beneath is the scene's back control, so this click comes from the key. The count
    // was still 0 before it, which means that the earlier press reached the advert alone.
    EXPECT_EQ(clicksBeneath, 1);
    EXPECT_EQ(results.size(), 1u);
}

// The reward is earned at five seconds exactly: 4.5 gives Skipped and 5.0 gives Finished. The back
// key follows the same rule as the close button.
INSTANTIATE_TEST_SUITE_P(AdService, AdCloseTest,
                         ::testing::Values(CloseCase{0.0f, ShowResult::Skipped},
                                           CloseCase{4.5f, ShowResult::Skipped},
                                           CloseCase{5.0f, ShowResult::Finished},
                                           CloseCase{9.0f, ShowResult::Finished},
                                           CloseCase{0.5f, ShowResult::Skipped, true},
                                           CloseCase{5.0f, ShowResult::Finished, true}));

TEST_F(AdServiceTest, VideoIsReadyAgainOnlyAfterTheDelayFollowingAClose)
{
    ReadyService();
    ShowVideo();
    game.Tap(CentreOf("AdCloseButton"));
    game.Frame();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(ads->IsReady(kVideo));
    // The wait begins anew with the close, although the one after Initialize is long over: 1.4 s
    // is too early again and 1.5 s is enough.
    game.RunFor(1.4f);
    EXPECT_FALSE(ads->IsReady(kVideo));
    game.RunFor(0.1f);
    EXPECT_TRUE(ads->IsReady(kVideo));
}

TEST_F(AdServiceTest, FailModeShowsItsMessageThenClosesItselfAndReportsFailed)
{
    ReadyService(AdMode::Fail);
    // In Fail mode the video still claims to be ready; the failure shows only once it is opened.
    EXPECT_TRUE(ads->IsReady(kVideo));
    ShowVideo();
    ASSERT_NE(Find("AdMessage"), nullptr);
    EXPECT_EQ(Find("AdMessage")->Get<Label>()->text,
              "The video could not be played.\nTry again after your next flight.");
    // No input is given. At 2.8 s the message is still up, and by 3.2 s the overlay has closed
    // itself and reported.
    game.RunFor(2.8f);
    EXPECT_TRUE(Find("AdVideo")->ActiveInTree());
    EXPECT_TRUE(results.empty());

    game.RunFor(0.4f);
    ASSERT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed}));
    EXPECT_FALSE(overlayVisibleAtResult);
    EXPECT_EQ(Find("AdVideo"), nullptr);
    game.RunFor(2.0f);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(ads->Record().failed, 1);
}

TEST_F(AdServiceTest, TheBackKeyClosesAFailedVideoAsFailed)
{
    ReadyService(AdMode::Fail);
    ShowVideo();
    game.RunFor(1.0f);
    game.Key("escape");
    game.Frame();
    // A video that could not be played reports Failed even when the player closes it early, not
    // Skipped.
    ASSERT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed}));
    EXPECT_EQ(Find("AdVideo"), nullptr);
    EXPECT_EQ(clicksBeneath, 0);
    EXPECT_EQ(ads->Record().failed, 1);
}

// Each case leaves the service unable to show the video at the moment Show is called.
struct UnavailableCase
{
    const char* name;
    AdMode mode;
    bool initialise;
    // Seconds run before Show. 1.0 is under the fetch delay; 3.0 is well over it, so those rows
    // fail for a reason other than time.
    float wait;
    const char* placement;
};

class AdUnavailableTest : public AdServiceTest, public ::testing::WithParamInterface<UnavailableCase>
{
};

TEST_P(AdUnavailableTest, ShowFailsOnceOnTheNextFrameAndShowsNothing)
{
    const UnavailableCase& c = GetParam();
    AdService& service = StartService(c.mode);
    if (c.initialise)
        service.Initialize(kGameId, false);
    game.RunFor(c.wait);

    const long long showFrame = FrameCount();
    ShowVideo(c.placement);
    // Show must return before its callback runs, even when it fails at once, so a caller is not
    // called back in the middle of its own work. The failure comes with the very next frame.
    EXPECT_TRUE(results.empty());
    EXPECT_FALSE(service.IsShowing());
    EXPECT_EQ(Find("AdVideo"), nullptr);
    game.Frame();
    ASSERT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed}));
    EXPECT_EQ(resultFrame, showFrame + 1);
    game.RunFor(2.0f);
    EXPECT_EQ(results.size(), 1u);
    // A request that opened no overlay is not counted as started, whereas a show that opens and
    // then fails is.
    EXPECT_EQ(service.Record().started, 0);
}

INSTANTIATE_TEST_SUITE_P(
    AdService, AdUnavailableTest,
    ::testing::Values(UnavailableCase{"NotInitialised", AdMode::Ready, false, 3.0f, kVideo},
                      UnavailableCase{"TooEarly", AdMode::Ready, true, 1.0f, kVideo},
                      UnavailableCase{"UnknownPlacement", AdMode::Ready, true, 3.0f, "banner"},
                      UnavailableCase{"NoneMode", AdMode::None, true, 3.0f, kVideo}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdServiceTest, ShowWhileShowingFailsTheSecondCallerOnly)
{
    ReadyService();
    ShowVideo();
    std::vector<ShowResult> second;
    // Each request keeps its own callback. The second caller gets Failed on the next frame, and
    // the first hears nothing until its advert is closed.
    ads->Show(kVideo, {[&second](ShowResult r)
                       {
                           second.push_back(r);
                       }});
    EXPECT_TRUE(second.empty());
    game.Frame();
    EXPECT_EQ(second, (std::vector<ShowResult>{ShowResult::Failed}));
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(Find("AdVideo")->ActiveInTree());
    game.Tap(CentreOf("AdCloseButton"));
    game.Frame();
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped}));
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(AdServiceTest, ShowFromInsideAResultCallbackWaitsForTheNextFrame)
{
    ReadyService();
    std::vector<ShowResult> retried;
    // The unknown placement fails without an overlay, so its callback can ask again at once. The
    // first frame delivers the outer result and only the second delivers the inner one; a service
    // that went on to results added during delivery would give both in one frame, and a caller
    // that keeps retrying could hold it there.
    ads->Show("banner", {[&](ShowResult)
                         {
                             ads->Show("banner", {[&](ShowResult r)
                                                  {
                                                      retried.push_back(r);
                                                  }});
                         }});
    game.Frame();
    EXPECT_TRUE(retried.empty());
    game.Frame();
    EXPECT_EQ(retried, (std::vector<ShowResult>{ShowResult::Failed}));
}

TEST_F(AdServiceTest, SceneSwitchDuringAnAdReportsSkippedOnceAndShowsAgainLater)
{
    ReadyService();
    ShowVideo();
    game.RunFor(1.0f);
    game.runtime->Loader().Load(1);
    // The switch takes the overlay away with the old scene. The player did not close the video, so
    // it counts as Skipped, and the frame after this one brings that result.
    game.Frame();
    ASSERT_EQ(game.runtime->Loader().ActiveSceneIndex(), 1);
    EXPECT_EQ(Find("AdVideo"), nullptr);
    game.Frame();
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped}));
    EXPECT_FALSE(ads->IsShowing());
    game.RunFor(2.0f);
    EXPECT_EQ(results.size(), 1u);

    // The two seconds above outlast the fetch delay. The next advert must open in scene 1, so the
    // service may not hold on to the scene it first showed in.
    ASSERT_TRUE(ads->IsReady(kVideo));
    ShowVideo();
    ASSERT_NE(Find("AdVideo"), nullptr);
    game.RunFor(5.0f);
    game.Tap(CentreOf("AdCloseButton"));
    game.Frame();
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Skipped, ShowResult::Finished}));
    EXPECT_EQ(ads->Record().skipped, 1);
    EXPECT_EQ(ads->Record().finished, 1);
}

TEST_F(AdServiceTest, SceneSwitchInTheFrameOfTheCloseKeepsThePlayersResult)
{
    ReadyService();
    ShowVideo();
    game.RunFor(5.0f);
    // The tap is queued in two halves because Load has to be asked for between them. The release
    // and the scene switch then fall in the same frame.
    game.Queue(InputEvent::Kind::PointerDown, CentreOf("AdCloseButton"));
    game.Frame();
    game.Queue(InputEvent::Kind::PointerUp, CentreOf("AdCloseButton"));
    game.runtime->Loader().Load(1);
    game.Frame();
    game.Frame();
    // The five seconds had been watched and the close was pressed, so the switch must not turn
    // Finished into Skipped.
    EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Finished}));
}

TEST_F(AdServiceTest, PressesDuringAnAdDoNotReachObjectsBeneath)
{
    ReadyService();
    ShowVideo();
    // The points are the middle, two opposite corners and the advert's own parts. None of these
    // taps may reach the scene or close the advert.
    for (const Vec2 at : {Vec2{640.0f, 360.0f}, Vec2{10.0f, 10.0f}, Vec2{1270.0f, 710.0f},
                          CentreOf("AdBadge"), CentreOf("AdCountdown"), CentreOf("AdPicture")})
        game.Tap(at);
    EXPECT_EQ(clicksBeneath, 0);
    EXPECT_TRUE(ads->IsShowing());

    game.Tap(CentreOf("AdCloseButton"));
    game.Frame();
    EXPECT_EQ(clicksBeneath, 0);
    // The same point that the advert blocked now counts as a click, which proves that the zeros
    // above came from the overlay and not from a dead button.
    game.Tap({640.0f, 360.0f});
    EXPECT_EQ(clicksBeneath, 1);
}

TEST_F(AdServiceTest, RecordCountsImpressionsAndSurvivesANewService)
{
    ReadyService();
    ShowVideo();
    game.RunFor(5.0f);
    game.Tap(CentreOf("AdCloseButton"));
    game.Frame();
    // The close began a new fetch delay. Without this wait the second show would fail and never be
    // counted as started.
    game.RunFor(AdService::kReadyDelay);
    ShowVideo();
    game.Tap(CentreOf("AdCloseButton"));
    game.Frame();
    ASSERT_EQ(results.size(), 2u);

    ASSERT_TRUE(fs::exists(RecordPath()));
    // No temporary file may be left beside the record once it has been saved.
    EXPECT_FALSE(fs::exists(RecordPath().string() + ".tmp"));
    const nlohmann::json saved = nlohmann::json::parse(ReadText(RecordPath()));
    EXPECT_EQ(saved["gameId"], kGameId);
    EXPECT_EQ(saved["testMode"], true);
    // Both shows count as started, and each adds to one outcome: 2 = 1 finished + 1 skipped.
    EXPECT_EQ(saved["started"], 2);
    EXPECT_EQ(saved["finished"], 1);
    EXPECT_EQ(saved["skipped"], 1);
    EXPECT_EQ(saved["failed"], 0);
    EXPECT_TRUE(IsUtcTimestamp(saved["lastImpression"].get<std::string>())) << saved.dump();

    // A new run reads the counts back and goes on from them.
    AdService& next = StartService(AdMode::Fail);
    // Checked before Initialize, so these counts can have come only from the file.
    EXPECT_EQ(next.Record().started, 2);
    EXPECT_EQ(next.Record().finished, 1);
    EXPECT_EQ(next.Record().skipped, 1);
    next.Initialize("1234567", false);
    game.RunFor(AdService::kReadyDelay);
    ShowVideo();
    // The extra half second leaves time for the failed video to close itself and for its result to
    // be recorded.
    game.RunFor(AdService::kFailedShowLength + 0.5f);
    const nlohmann::json after = nlohmann::json::parse(ReadText(RecordPath()));
    // The new id and test mode replace the old ones while the counts carry on: started is 2 + 1 =
    // 3 and failed 0 + 1 = 1.
    EXPECT_EQ(after["gameId"], "1234567");
    EXPECT_EQ(after["testMode"], false);
    EXPECT_EQ(after["started"], 3);
    EXPECT_EQ(after["failed"], 1);
    EXPECT_TRUE(Errors(game.log).empty());
}

TEST_F(AdServiceTest, DamagedRecordIsMovedAsideAndLogged)
{
    // In order: an empty file, broken JSON, JSON that is not an object, fields left out, a
    // negative count, and an id stored as a number. The last three parse without trouble, so the
    // service has to check the fields and not just the syntax.
    const std::vector<std::string> damaged = {
        "",
        "{not json",
        "[1, 2]",
        R"({"gameId": "3581240", "testMode": true, "started": 2, "finished": 1, "skipped": 1})",
        R"({"gameId": "3581240", "testMode": true, "started": -1, "finished": 0, "skipped": 0, "failed": 0,
            "lastImpression": ""})",
        R"({"gameId": 3581240, "testMode": true, "started": 1, "finished": 0, "skipped": 0, "failed": 0,
            "lastImpression": ""})",
    };
    for (const std::string& content : damaged)
    {
        SCOPED_TRACE(content);
        fs::create_directories(RecordPath().parent_path());
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the service reads them. Binary mode keeps line ends as they are for the
        // comparison with the moved copy.
        std::ofstream(RecordPath(), std::ios::binary) << content;
        // The log keeps the errors of earlier rounds, so each round checks that exactly one was
        // added.
        const std::size_t errorsBefore = Errors(game.log).size();

        AdService& service = StartService(AdMode::Ready);
        const auto errors = Errors(game.log);
        ASSERT_EQ(errors.size(), errorsBefore + 1);
        EXPECT_NE(errors.back().find(RecordPath().string()), std::string::npos) << errors.back();
        // The copy must hold the damaged text unchanged, so that nothing of the player's record is
        // thrown away.
        EXPECT_EQ(ReadText(DamagedCopies().back()), content);
        EXPECT_FALSE(fs::exists(RecordPath()));
        EXPECT_EQ(service.Record().started, 0);

        // The next change writes a fresh record that a later run reads without complaint.
        service.Initialize(kGameId, true);
        StartService(AdMode::Ready);
        EXPECT_EQ(Errors(game.log).size(), errorsBefore + 1);
        // Read through ads because StartService has just destroyed the object that service refers
        // to.
        EXPECT_EQ(ads->Record().gameId, kGameId);
        fs::remove(RecordPath());
    }
    // Every damaged copy is kept, each under a name of its own.
    EXPECT_EQ(DamagedCopies().size(), damaged.size());
}

TEST_F(AdServiceTest, MissingRecordStartsFromZeroWithoutComplaint)
{
    AdService& service = StartService(AdMode::Ready);
    EXPECT_EQ(service.Record().started, 0);
    // Starting alone writes nothing; the file appears with the first change to the record.
    EXPECT_FALSE(fs::exists(RecordPath()));
    EXPECT_TRUE(Errors(game.log).empty());
}

} // namespace
} // namespace moonbrew
