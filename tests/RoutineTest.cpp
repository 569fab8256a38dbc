/*
 * Checks when routines and delayed calls run and when they end, by stepping a test runtime and
 * comparing the frame numbers in which code ran. The tests boot a scene, start work through a
 * Probe, run some frames and then compare. The coroutines write through raw pointers into locals
 * of the test, so those locals must live as long as the routine can still write. The frame count
 * is 0 after booting and a frame lasts 1/60 s, so a wait of 0.05 s spans three frames.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Routine.h"
#include "platform/Scene.h"

namespace moonbrew
{
namespace
{

using test::EndMark;
using test::Journal;
using test::Probe;
using test::TestRuntime;
using Frames = std::vector<long long>;

// Notes the frame at the start and after each wait.
Routine NoteFramesAround(const Clock* clock, Frames* frames, std::vector<float> waits)
{
    frames->push_back(clock->FrameCount());
    // The list is a by-value parameter, so the coroutine frame owns it. A reference to the
    // caller's temporary list would dangle after the first wait.
    for (const float seconds : waits)
    {
        // Only a negative entry means a frame wait; 0 still goes through WaitSeconds, so the zero
        // case is tested there.
        if (seconds < 0)
            co_await WaitFrame{};
        else
            co_await WaitSeconds(seconds);
        frames->push_back(clock->FrameCount());
    }
}

constexpr float kOneFrame = -1.0f; // in a list of waits: WaitFrame instead of seconds

// Counts once at the start and again every 0.05 s. The loop has no exit, so the routine stops only
// when its coroutine frame is destroyed.
Routine TickForever(int* ticks, bool* ended)
{
    // Lives in the coroutine frame, so destroying a suspended routine is what sets the flag.
    const EndMark mark{ended};
    for (;;)
    {
        ++*ticks;
        co_await WaitSeconds(0.05f);
    }
}

class RoutineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rt.Boot(
            [&](Scene& s)
            {
                owner = &s.Create("Owner");
                probe = &owner->Add<Probe>(journal);
            });
    }
    const Clock* GameClock() const { return &rt.runtime->GetClock(); }

    TestRuntime rt;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    // Both are set by the build function during Boot and point into the scene, so they are not to
    // be used once the owner is destroyed.
    SceneObject* owner = nullptr;
    Probe* probe = nullptr;
};

TEST_F(RoutineTest, RoutineRunsAtOnceUpToItsFirstWait)
{
    rt.Frames(2);
    Frames frames;

    probe->StartRoutine(NoteFramesAround(GameClock(), &frames, {0.5f}));

    // The braces make a list with the single entry 2, not two zeros. A second entry would mean the
    // wait had already ended.
    EXPECT_EQ(frames, Frames{2});
}

TEST_F(RoutineTest, RoutineWithoutAWaitFinishesInsideStartRoutine)
{
    Frames frames;
    probe->StartRoutine(NoteFramesAround(GameClock(), &frames, {}));
    EXPECT_EQ(frames, Frames{0});
    // The routine is already over; these frames show that nothing resumes it.
    rt.Frames(2);
    EXPECT_EQ(frames, Frames{0});
    EXPECT_EQ(rt.ActiveScene().Scheduler().RoutineCount(), 0u);
}

struct WaitCase
{
    const char* name;
    float seconds;
    // Whole frames, rounded up and at least 1: 0.02 s is longer than one frame (0.0167 s) but not
    // than two (0.0333 s), so it takes 2.
    long long framesLater; // at 1/60 s a frame
};

void PrintTo(const WaitCase& c, std::ostream* os)
{
    *os << c.name;
}

class WaitSecondsTest : public ::testing::TestWithParam<WaitCase>
{
};

// Started from a frame update, so the frame that started it is still running.
TEST_P(WaitSecondsTest, WaitResumesInTheFirstLaterFrameWhoseTimeHasPassed)
{
    const WaitCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    Probe* probe = nullptr;
    rt.Boot([&](Scene& s) { probe = &s.Create("Owner").Add<Probe>(journal); });
    Frames frames;
    probe->On("frame",
              [&]
              {
                  // The handler is called in every frame; the check lets it start just one
                  // routine.
                  if (rt.runtime->GetClock().FrameCount() == 3)
                      probe->StartRoutine(NoteFramesAround(&rt.runtime->GetClock(), &frames, {c.seconds}));
              });

    // The longest case starts in frame 3 and resumes in frame 63, so 100 frames cover them all.
    rt.Frames(100);

    EXPECT_EQ(frames, (Frames{3, 3 + c.framesLater}));
}

INSTANTIATE_TEST_SUITE_P(Waits, WaitSecondsTest,
                         ::testing::Values(WaitCase{"Zero", 0.0f, 1}, WaitCase{"LessThanAFrame", 0.01f, 1},
                                           WaitCase{"ExactlyAFrame", 1.0f / 60.0f, 1},
                                           WaitCase{"OnePhysicsStep", 0.02f, 2},
                                           WaitCase{"FiftyMillis", 0.05f, 3},
                                           WaitCase{"HalfASecond", 0.5f, 30},
                                           WaitCase{"OneSecond", 1.0f, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, WaitFrameResumesInEachNextFrame)
{
    rt.Frame();
    Frames frames;
    probe->StartRoutine(NoteFramesAround(GameClock(), &frames, {kOneFrame, kOneFrame, kOneFrame}));

    // The three waits are over by frame 4; the frames after that would reveal an extra entry.
    rt.Frames(10);

    EXPECT_EQ(frames, (Frames{1, 2, 3, 4}));
}

TEST_F(RoutineTest, SeveralRoutinesRunSideBySide)
{
    Frames slow;
    Frames quick;
    Frames other;
    probe->StartRoutine(NoteFramesAround(GameClock(), &slow, {0.05f, 0.05f, 0.05f}));
    probe->StartRoutine(NoteFramesAround(GameClock(), &quick, {kOneFrame, kOneFrame, 0.0f, kOneFrame}));
    Probe& second = owner->GetScene().Create("Second").Add<Probe>(journal);
    second.StartRoutine(NoteFramesAround(GameClock(), &other, {0.1f}));

    rt.Frames(20);

    // Each 0.05 s takes three frames and 0.1 s takes six. The zero wait in the quick list costs
    // one frame, just like the frame waits around it.
    EXPECT_EQ(slow, (Frames{0, 3, 6, 9}));
    EXPECT_EQ(quick, (Frames{0, 1, 2, 3, 4}));
    EXPECT_EQ(other, (Frames{0, 6}));
}

// The owner goes away directly or with a parent; either way the routine's
// frame is ended with it and it never runs again.
class RoutineOwnerTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(RoutineOwnerTest, RoutineEndsWhenItsOwnerIsDestroyedAndNeverResumes)
{
    const bool destroyParent = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    SceneObject* nest = nullptr;
    Probe* chick = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            nest = &s.Create("Nest");
            chick = &s.Create("Chick", nest).Add<Probe>(journal);
        });
    int ticks = 0;
    bool ended = false;
    chick->StartRoutine(TickForever(&ticks, &ended));
    rt.Frames(10);
    // One tick from the start itself, then one each in frames 3, 6 and 9. The next would be due in
    // frame 12.
    ASSERT_EQ(ticks, 4);

    rt.ActiveScene().Destroy(destroyParent ? *nest : chick->Object());
    // The count is read after one more frame, which gives the destruction time to take effect. A
    // routine still alive would tick again during the 30 frames that follow.
    rt.Frame();
    const int ticksAtEnd = ticks;
    rt.Frames(30);

    EXPECT_TRUE(ended);
    EXPECT_EQ(ticks, ticksAtEnd);
    EXPECT_EQ(rt.ActiveScene().Scheduler().RoutineCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Owners, RoutineOwnerTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Parent" : "Object"); });

TEST(RoutineOwnersTest, RoutinesOfOtherBehavioursOutliveADestroyedOne)
{
    int doomedTicks = 0;
    int survivorTicks = 0;
    bool doomedEnded = false;
    bool survivorEnded = false;
    // Made after the counters, so it goes first: the survivor's routine ends
    // with the scene while they are still there.
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    Probe* doomed = nullptr;
    Probe* survivor = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            doomed = &s.Create("Doomed").Add<Probe>(journal);
            survivor = &s.Create("Survivor").Add<Probe>(journal);
        });
    doomed->StartRoutine(TickForever(&doomedTicks, &doomedEnded));
    survivor->StartRoutine(TickForever(&survivorTicks, &survivorEnded));

    rt.ActiveScene().Destroy(doomed->Object());
    rt.Frames(12);

    EXPECT_TRUE(doomedEnded);
    EXPECT_FALSE(survivorEnded);
    // The doomed routine ticked once inside StartRoutine and was destroyed before any frame ran.
    // The survivor ticked in frames 0, 3, 6, 9 and 12.
    EXPECT_EQ(doomedTicks, 1);
    EXPECT_EQ(survivorTicks, 5);
}

// Delayed calls

struct DelayCase
{
    const char* name;
    float seconds;
    // Counted from the frame count at the Invoke call. Even a zero delay waits for the next frame.
    long long framesLater;
};

void PrintTo(const DelayCase& c, std::ostream* os)
{
    *os << c.name;
}

class DelayedCallTest : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(DelayedCallTest, DelayedCallRunsOnceWhenDue)
{
    const DelayCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    Probe* probe = nullptr;
    rt.Boot([&](Scene& s) { probe = &s.Create("Owner").Add<Probe>(journal); });
    rt.Frames(2);
    Frames ranIn;

    probe->Invoke([&] { ranIn.push_back(rt.runtime->GetClock().FrameCount()); }, c.seconds);
    // The longest delay is due in frame 62, so the rest of the 120 frames would show a call that
    // repeats.
    rt.Frames(120);

    EXPECT_EQ(ranIn, Frames{2 + c.framesLater});
}

INSTANTIATE_TEST_SUITE_P(Delays, DelayedCallTest,
                         ::testing::Values(DelayCase{"Zero", 0.0f, 1}, DelayCase{"FiftyMillis", 0.05f, 3},
                                           DelayCase{"OneSecond", 1.0f, 60}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, DelayedCallRunsWhileItsOwnerIsNotLive)
{
    int calls = 0;
    // The calls are due in frames 6 and 12, so the first falls while the owner is inactive and the
    // second while the probe is disabled.
    probe->Invoke([&] { ++calls; }, 0.1f);
    probe->Invoke([&] { ++calls; }, 0.2f);
    owner->SetActive(false);
    rt.Frames(8);
    EXPECT_EQ(calls, 1);

    // Active again, so that for the second call the disabled probe is the only thing being tested.
    owner->SetActive(true);
    probe->SetEnabled(false);
    rt.Frames(8);
    EXPECT_EQ(calls, 2);
}

TEST_F(RoutineTest, DelayedCallDoesNotRunAfterItsOwnerIsDestroyed)
{
    int calls = 0;
    probe->Invoke([&] { ++calls; }, 0.1f);
    rt.ActiveScene().Destroy(*owner);
    // The call would have been due in frame 6, well within these frames.
    rt.Frames(30);

    EXPECT_EQ(calls, 0);
}

TEST_F(RoutineTest, DelayedCallMayScheduleAnother)
{
    Frames ranIn;
    // A named std::function captured by reference can pass itself on to Invoke, which a lambda
    // held in auto could not do. It has to outlive the whole chain of calls.
    std::function<void()> again = [&]
    {
        ranIn.push_back(rt.runtime->GetClock().FrameCount());
        if (ranIn.size() < 3)
            probe->Invoke(again, 0.0f);
    };
    probe->Invoke(again, 0.0f);
    rt.Frames(10);

    // A zero delay asked for inside a delayed call still waits a frame; otherwise this would be 1,
    // 1, 1.
    EXPECT_EQ(ranIn, (Frames{1, 2, 3}));
}

} // namespace
} // namespace moonbrew
