/*
 * Checks how one scene replaces another: when a load counts as done, in what order the old scene
 * ends and the new one starts, and what is dropped on the way. The fixture registers a build
 * function for each index, boots scene 0 and runs one frame, so its tests begin with a scene that
 * has already started. A test then asks the loader for a scene, steps frames, and reads the
 * handle, the active index and the journal, in which the probes write their events under their
 * object's name. A requested scene takes over at the end of a frame, not inside the Load call.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "platform/Scene.h"
#include "platform/SceneLoader.h"

namespace moonbrew
{
namespace
{

using test::Journal;
using test::Probe;
using test::TestRuntime;

// Loads a scene and waits for it, noting the frame in which it saw the
// handle done.
Routine LoadAndWait(SceneLoader* loader, const Clock* clock, int index, long long* doneInFrame)
{
    // The handle is kept in the coroutine frame, so it can be polled again after each wait. For a
    // load that never gets done, this loop does not end by itself.
    const auto handle = loader->Load(index);
    while (!handle->done)
        co_await WaitFrame{};
    *doneInFrame = clock->FrameCount();
}

// Sets the flag when it is destroyed, whether its routine ran to the end or was dropped while
// waiting. The flag must outlive the routine that holds the mark.
struct EndMark
{
    bool* ended;
    ~EndMark() { *ended = true; }
};

// The two flags tell the endings apart: ended without resumed means that the routine was destroyed
// during its wait.
Routine WaitThenNote(float seconds, bool* resumed, bool* ended)
{
    const EndMark mark{ended};
    co_await WaitSeconds(seconds);
    *resumed = true;
}

class SceneLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The build function runs again on every load of its index and overwrites the probe
        // pointer, so an entry refers to the newest build. A pointer kept from an ended scene must
        // not be used.
        for (const int index : {0, 1, 4})
            rt.Register(index, [this, index](Scene& s)
                        { probes[index] = &s.Create("Scene" + std::to_string(index)).Add<Probe>(journal); });
        rt.Boot(0);
        rt.Frame();
    }
    SceneLoader& Loader() { return rt.runtime->Loader(); }
    long long FrameCount() const { return rt.runtime->GetClock().FrameCount(); }

    TestRuntime rt;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    // Indexed by build index, so 4 is the highest that fits; entries for scenes not yet built stay
    // null.
    Probe* probes[5] = {};
};

// A routine that loads and checks `done` goes straight on: the load is ready
// in the frame it was asked for.
TEST_F(SceneLoaderTest, ImmediateLoadIsDoneInTheFrameItWasRequested)
{
    // No frame has this number, so it stands for a load never seen as done.
    long long doneInFrame = -1;
    probes[0]->On("frame",
                  [&]
                  {
                      probes[0]->On("frame", nullptr);
                      probes[0]->StartRoutine(
                          LoadAndWait(&Loader(), &rt.runtime->GetClock(), 1, &doneInFrame));
                  });

    rt.Frame();

    EXPECT_EQ(doneInFrame, FrameCount());
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1);
    EXPECT_EQ(Loader().ActiveSceneIndex(), 1);
}

TEST_F(SceneLoaderTest, SwitchHappensBetweenFramesAndTheNewSceneStartsFresh)
{
    probes[0]->On("frame",
                  [&]
                  {
                      probes[0]->On("frame", nullptr);
                      Loader().Load(1);
                      // Written after Load returns. If the switch happened inside Load, the old
                      // scene's deactivation would come before this line and be missing from the
                      // list compared below.
                      journal->lines.push_back("load asked");
                  });
    rt.Frame();
    EXPECT_EQ(journal->lines.back(), "Scene1 activated");
    rt.Frame();

    // The old scene finished its frame; the new one came alive after it and
    // had its first frame in the next.
    const std::vector<std::string> expected{"load asked",       "Scene0 deactivated", "Scene1 created",
                                            "Scene1 activated", "Scene1 start",       "Scene1 frame"};
    std::vector<std::string> seen;
    bool from = false;
    for (const std::string& line : journal->lines)
    {
        // Once the request is found this stays true, so everything after it is kept.
        from = from || line == "load asked";
        // Physics steps are left out, so the result does not depend on whether one falls into
        // these frames.
        if (from && line != "Scene1 physics-step")
            seen.push_back(line);
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(rt.runtime->SceneFrames(), 1);
}

TEST_F(SceneLoaderTest, ABuiltSceneWaitsUntilItMayBeShownButNotForever)
{
    struct Case
    {
        int framesUntilReady; // the check says yes from this frame on
        int expectedFrames;   // frames run before the new scene is active (an immediate load: one)
    };
    for (const Case c : {Case{0, 0}, Case{5, 5}, Case{1000, SceneLoader::kMostReadyWaits}})
    {
        SCOPED_TRACE(c.framesUntilReady);
        // The case before left scene 4 active, and the loop below would end at once without a
        // fresh boot.
        rt.Boot(0);
        int asked = 0;
        std::vector<int> shownIndices;
        Loader().readyToShow = [&](const Scene& next)
        {
            shownIndices.push_back(next.BuildIndex());
            // Counts the questions, not the frames: with 5, the first five get a no and the sixth
            // a yes. With 1000 the yes never comes in time, and the loader's own limit has to show
            // the scene.
            return asked++ >= c.framesUntilReady;
        };
        const auto handle = Loader().Load(4);
        int frames = 0;
        // The limit of 200 makes a scene that never appears fail the test instead of hanging it.
        while (rt.ActiveScene().BuildIndex() != 4 && frames < 200)
        {
            rt.Frame();
            ++frames;
        }
        EXPECT_EQ(frames, std::max(1, c.expectedFrames));
        EXPECT_TRUE(handle->done);
        EXPECT_EQ(shownIndices.front(), 4) << "asked about the scene being loaded";
        // The check refers to locals of this round, so it is removed before they go out of scope.
        Loader().readyToShow = nullptr;
    }
}

TEST_F(SceneLoaderTest, SlowLoadLetsTheOldSceneRunUntilItIsDone)
{
    Loader().loadFrames = 3;
    const auto handle = Loader().Load(4);
    EXPECT_FALSE(handle->done);

    int framesUntilDone = 0;
    while (!handle->done && framesUntilDone < 10)
    {
        // Cleared before each frame, so the count below covers that frame alone. It must be 1 even
        // in the frame that completes the load, because the old scene still finishes it.
        journal->Clear();
        rt.Frame();
        ++framesUntilDone;
        EXPECT_EQ(journal->Count("Scene0 frame"), 1) << "frame " << framesUntilDone;
        if (!handle->done)
        {
            EXPECT_EQ(rt.ActiveScene().BuildIndex(), 0);
            EXPECT_EQ(Loader().ActiveSceneIndex(), 0);
        }
    }

    EXPECT_TRUE(handle->done);
    // Either 3 or 4 is accepted, so the test does not fix whether the frame of the switch counts
    // as one of the loading frames.
    EXPECT_GE(framesUntilDone, 3);
    EXPECT_LE(framesUntilDone, 4);
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 4);
    journal->Clear();
    rt.Frame();
    EXPECT_EQ(journal->Count("Scene0 frame"), 0);
    EXPECT_EQ(journal->Count("Scene4 frame"), 1);
}

TEST_F(SceneLoaderTest, SwitchEndsEveryObjectRoutineAndDelayedCallOfTheOldScene)
{
    bool resumed = false;
    bool routineEnded = false;
    bool called = false;
    // The routine and the call are both due after six frames, while the switch comes at the end of
    // the first. The 30 frames further down would show either one if it had survived.
    probes[0]->StartRoutine(WaitThenNote(0.1f, &resumed, &routineEnded));
    probes[0]->Invoke([&] { called = true; }, 0.1f);
    SceneObject& extra = rt.ActiveScene().Create("Extra");
    extra.Add<Probe>(journal);

    Loader().Load(1);
    rt.Frame();
    rt.Frames(30);

    EXPECT_FALSE(resumed);
    EXPECT_TRUE(routineEnded);
    EXPECT_FALSE(called);
    EXPECT_EQ(journal->Count("Extra deactivated"), 1);
    EXPECT_EQ(journal->Count("Scene0 deactivated"), 1);
    // Stops the test here if the count is wrong, since the next line reads the first root.
    ASSERT_EQ(rt.ActiveScene().Roots().size(), 1u);
    EXPECT_EQ(rt.ActiveScene().Roots()[0]->name, "Scene1");
    EXPECT_EQ(rt.ActiveScene().FindByName("Extra"), nullptr);
}

TEST_F(SceneLoaderTest, LoadingTheSameSceneAgainBuildsItAfresh)
{
    Loader().Load(0);
    rt.Frame();

    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 0);
    // One creation comes from the boot in the fixture and one from the reload, so the scene was
    // rebuilt, not reused.
    EXPECT_EQ(journal->Count("Scene0 created"), 2);
    EXPECT_EQ(journal->Count("Scene0 deactivated"), 1);
    // The switch came after the frame's updates, so the new scene has not had a frame of its own
    // yet.
    EXPECT_EQ(rt.runtime->SceneFrames(), 0);
}

TEST_F(SceneLoaderTest, UnknownBuildIndexLogsOneErrorAndIsNeverDone)
{
    const auto handle = Loader().Load(42);
    // The many frames check that the error is logged once and not again in each frame.
    rt.Frames(60);

    EXPECT_FALSE(handle->done);
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 0);
    EXPECT_EQ(Loader().ActiveSceneIndex(), 0);
    int errors = 0;
    for (const LogLine& line : rt.log.Lines())
        if (line.level == LogLevel::Error)
        {
            ++errors;
            // The message has to contain the index that was asked for.
            EXPECT_NE(line.text.find("42"), std::string::npos) << line.text;
        }
    EXPECT_EQ(errors, 1);
}

TEST(SceneLoaderBootTest, ActiveSceneIndexIsTheBootedSceneThenEachLoadedOne)
{
    // Has its own runtime instead of the fixture, which would already have booted scene 0.
    TestRuntime rt;
    rt.Register(2, [](Scene& s) { s.Create("Journey"); });
    rt.Register(5, [](Scene& s) { s.Create("Shop"); });
    // Booting an index that was not registered reports false, and the runtime can still be booted
    // afterwards.
    EXPECT_FALSE(rt.runtime->Boot(3));

    rt.Boot(2);
    EXPECT_EQ(rt.runtime->Loader().ActiveSceneIndex(), 2);
    // Has tells whether an index is registered, not whether it is active: 5 is known here while 2
    // is running.
    EXPECT_TRUE(rt.runtime->Loader().Has(5));
    EXPECT_FALSE(rt.runtime->Loader().Has(3));

    rt.runtime->Loader().Load(5);
    rt.Frame();
    EXPECT_EQ(rt.runtime->Loader().ActiveSceneIndex(), 5);
    EXPECT_EQ(rt.ActiveScene().Roots()[0]->name, "Shop");
}

} // namespace
} // namespace moonbrew
