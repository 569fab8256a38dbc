/*
 * Boots small scenes and checks which events reach a behaviour, in what order and in which frame.
 * Probes write a line for each event into a Journal; a test lets frames of a set length pass, then
 * compares or counts the lines. The clock and the fixed physics step are checked the same way, by
 * counting step lines, while Spinner, a component with its own advance, keeps its own counters.
 * Parameterized suites run one body over a table of cases. Where a test clears the journal after
 * set-up, the order of frame, Clear and check decides what the counts mean.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using test::Journal;
using test::Probe;
using test::TestRuntime;
using Lines = std::vector<std::string>;

// googletest builds a new fixture for each test, so no journal line or scene object carries over.
// The parameterized suites derive from TestWithParam instead and make what they need in the test
// body.
class BehaviourTest : public ::testing::Test
{
protected:
    TestRuntime rt;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(BehaviourTest, LiveBehaviourIsCreatedAtStartAndStartsBeforeItsFirstFrame)
{
    rt.Boot([&](Scene& s) { s.Create("Witch").Add<Probe>(journal); });
    // Creation and activation are done by the time Boot returns; start waits for the first frame.
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas
    // into several macro arguments.
    EXPECT_EQ(journal->lines, (Lines{"Witch created", "Witch activated"}));

    rt.Frames(3);

    // A default frame is 1/60 s and a step 0.02 s. Frame one gathers 0.0167 s, too little for a
    // step; frame two reaches 0.0333 s and takes one, leaving 0.0133 s; frame three reaches 0.03 s
    // and takes another. Steps run before the frame update of the same frame.
    EXPECT_EQ(journal->Of("Witch"), (Lines{"created", "activated", "start", "frame", "physics-step", "frame",
                                           "physics-step", "frame"}));
}

TEST_F(BehaviourTest, BehaviourThatIsFirstLiveLaterIsCreatedThenAndOnlyOnce)
{
    SceneObject* owl = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            owl = &s.Create("Owl");
            owl->Add<Probe>(journal);
            // Switched off while the scene is still being built, so the probe has not been live
            // yet and not even "created" is logged, by Boot or by the two frames after it.
            owl->SetActive(false);
        });
    rt.Frames(2);
    EXPECT_TRUE(journal->lines.empty());

    owl->SetActive(true);
    EXPECT_EQ(journal->EventsOf("Owl"), (Lines{"created", "activated"}));
    owl->SetActive(false);
    owl->SetActive(true);
    rt.Frame();

    // "start" waits for the first frame that finds the owl live, and "created" is not repeated by
    // the second switch on. A frame has run by now, but EventsOf leaves frame lines out, unlike
    // Of.
    EXPECT_EQ(journal->EventsOf("Owl"), (Lines{"created", "activated", "deactivated", "activated", "start"}));
}

// stop and resume must undo each other, as the test runs the pair twice on the same objects.
struct LivenessCase
{
    const char* name;
    std::function<void(SceneObject& parent, SceneObject& self, Behaviour& b)> stop;
    std::function<void(SceneObject& parent, SceneObject& self, Behaviour& b)> resume;
};

// googletest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of the
// case type. Without it a failure would show the struct as raw bytes.
void PrintTo(const LivenessCase& c, std::ostream* os)
{
    *os << c.name;
}

class LivenessTest : public ::testing::TestWithParam<LivenessCase>
{
};

// OnActivated and OnDeactivated come at once, during the call that changed
// whether the behaviour is live, whichever way it changed.
TEST_P(LivenessTest, ActivatedAndDeactivatedComeAtOnceEveryTime)
{
    const LivenessCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    SceneObject* parent = nullptr;
    SceneObject* self = nullptr;
    Probe* probe = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            parent = &s.Create("Parent");
            self = &s.Create("Self", parent);
            probe = &self->Add<Probe>(journal);
        });
    // This frame delivers "start", and Clear then drops it with the set-up lines. The zero count
    // of "Self start" at the end therefore proves that coming back to life does not start the
    // probe again.
    rt.Frame();
    journal->Clear();

    // The second round catches a change that is reported only the first time.
    for (int round = 0; round < 2; ++round)
    {
        c.stop(*parent, *self, *probe);
        EXPECT_EQ(journal->EventsOf("Self"), Lines{"deactivated"});
        EXPECT_FALSE(probe->IsLive());
        journal->Clear();
        rt.Frames(2);
        EXPECT_TRUE(journal->lines.empty()) << "a behaviour that is not live gets no frames";

        c.resume(*parent, *self, *probe);
        EXPECT_EQ(journal->EventsOf("Self"), Lines{"activated"});
        EXPECT_TRUE(probe->IsLive());
        journal->Clear();
    }
    rt.Frame();
    EXPECT_EQ(journal->Count("Self start"), 0);
    EXPECT_EQ(journal->Count("Self frame"), 1);
}

// The last argument turns each case's name into the end of its test name, so the names in a table
// must be unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Ways, LivenessTest,
    ::testing::Values(LivenessCase{"ObjectActiveFlag",
                                   [](SceneObject&, SceneObject& o, Behaviour&) { o.SetActive(false); },
                                   [](SceneObject&, SceneObject& o, Behaviour&)
                                   {
                                       o.SetActive(true);
                                   }},
                      LivenessCase{"ParentActiveFlag",
                                   [](SceneObject& p, SceneObject&, Behaviour&) { p.SetActive(false); },
                                   [](SceneObject& p, SceneObject&, Behaviour&)
                                   {
                                       p.SetActive(true);
                                   }},
                      LivenessCase{"BehaviourEnabled",
                                   [](SceneObject&, SceneObject&, Behaviour& b) { b.SetEnabled(false); },
                                   [](SceneObject&, SceneObject&, Behaviour& b)
                                   {
                                       b.SetEnabled(true);
                                   }},
                      LivenessCase{"ReparentedUnderAnInactiveObject",
                                   [](SceneObject& p, SceneObject& o, Behaviour&)
                                   {
                                       // Each round makes another Closed object, so the scene
                                       // holds two by the end. It is switched off before the move,
                                       // so the SetParent call alone has to send "deactivated".
                                       SceneObject& closed = p.GetScene().Create("Closed");
                                       closed.SetActive(false);
                                       o.SetParent(&closed);
                                   },
                                   [](SceneObject& p, SceneObject& o, Behaviour&)
                                   {
                                       o.SetParent(&p);
                                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTest, ChangingActivityToWhatItAlreadyIsSendsNothing)
{
    SceneObject* owl = nullptr;
    Probe* probe = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& tree = s.Create("Tree");
            owl = &s.Create("Owl", &tree);
            probe = &owl->Add<Probe>(journal);
        });
    journal->Clear();

    owl->SetActive(true);
    probe->SetEnabled(true);
    // Switching the parent off gives the one expected line. The owl's own flag then goes off
    // without changing whether it is live, and when the parent comes back that flag still holds
    // the owl down, so no "activated" follows.
    owl->Parent()->SetActive(false);
    owl->SetActive(false); // already not live
    owl->Parent()->SetActive(true);

    EXPECT_EQ(journal->EventsOf("Owl"), (Lines{"deactivated"}));
}

// One behaviour's frame update turns another on or off: a later one hears of
// it in the same frame, an earlier one from the next; a later one turned off
// misses that frame. The same holds for physics steps.
struct MidFrameCase
{
    const char* name;
    const char* event;
    // The value the switcher passes to SetActive; when it is true, the test switches the object
    // off beforehand.
    bool turnOn;
    // True when Switched is created after Switcher, which puts its updates after Switcher's.
    bool switchedIsLater;
    // How often the event reaches Switched in the frame of the switch itself; the frame after is
    // checked separately.
    int updatesInThatFrame;
};

void PrintTo(const MidFrameCase& c, std::ostream* os)
{
    *os << c.name;
}

class MidFrameActivityTest : public ::testing::TestWithParam<MidFrameCase>
{
};

TEST_P(MidFrameActivityTest, AnotherBehaviourTurnedOnOrOffIsRunAsItsPlaceInTheOrderSays)
{
    const MidFrameCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    Probe* switcher = nullptr;
    SceneObject* switched = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            // Creation order sets update order, so calling this before or after Switcher is made
            // places Switched earlier or later.
            const auto makeSwitched = [&]
            {
                switched = &s.Create("Switched");
                switched->Add<Probe>(journal);
            };
            if (!c.switchedIsLater)
                makeSwitched();
            switcher = &s.Create("Switcher").Add<Probe>(journal);
            if (c.switchedIsLater)
                makeSwitched();
            // Pooled objects about it, as in a scene's pools.
            for (int i = 0; i < 4; ++i)
                s.Create("Idle").Add<Probe>(journal).Object().SetActive(false);
        });
    // A frame as long as one physics step holds one step, so "frame" and "physics-step" can both
    // be expected once a frame. The two frames here also get "start" out of the way.
    rt.Frames(2, Clock::kPhysicsStep);
    if (c.turnOn)
    {
        // Switched has already been live and started, so turning it on later is a return to life
        // and not a first start.
        switched->SetActive(false);
        rt.Frames(2, Clock::kPhysicsStep);
    }
    // The handler takes itself off, so the switch happens in a single update and the frame after
    // it shows the settled state.
    switcher->On(c.event,
                 [&]
                 {
                     switcher->On(c.event, nullptr);
                     switched->SetActive(c.turnOn);
                 });
    journal->Clear();
    rt.Frames(1, Clock::kPhysicsStep);

    // In EarlierTurnedOn the turn of Switched has passed when Switcher wakes it, so the count is 0
    // here and 1 in the next frame. In EarlierTurnedOff it has already run, which gives 1 here and
    // 0 in the next.
    EXPECT_EQ(journal->Count(std::string("Switched ") + c.event), c.updatesInThatFrame);
    journal->Clear();
    rt.Frames(1, Clock::kPhysicsStep);
    EXPECT_EQ(journal->Count(std::string("Switched ") + c.event), c.turnOn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, MidFrameActivityTest,
    ::testing::Values(MidFrameCase{"LaterTurnedOn", "frame", true, true, 1},
                      MidFrameCase{"EarlierTurnedOn", "frame", true, false, 0},
                      MidFrameCase{"LaterTurnedOff", "frame", false, true, 0},
                      MidFrameCase{"EarlierTurnedOff", "frame", false, false, 1},
                      MidFrameCase{"LaterTurnedOnInAStep", "physics-step", true, true, 1},
                      MidFrameCase{"LaterTurnedOffInAStep", "physics-step", false, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a new behaviour can be made during a frame; in each case it starts
// before its first frame update, only once, and gets every frame after.
enum class Via
{
    Directly,
    Routine,
    DelayedCall
};

struct MadeDuringCase
{
    const char* name;
    const char* event; // the spawner's event that makes it
    Via via;
};

void PrintTo(const MadeDuringCase& c, std::ostream* os)
{
    *os << c.name;
}

class MadeDuringFrameTest : public ::testing::TestWithParam<MadeDuringCase>
{
};

// call is taken by value so that the coroutine keeps its own copy while suspended. A reference
// would dangle, because the std::function made from the lambda at the call site is a temporary
// that ends with that statement.
Routine CallAfterAFrame(std::function<void()> call)
{
    co_await WaitFrame{};
    call();
}

TEST_P(MadeDuringFrameTest, NewBehaviourStartsBeforeItsFirstFrameUpdate)
{
    const MadeDuringCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    Probe* spawner = nullptr;
    rt.Boot([&](Scene& s) { spawner = &s.Create("Spawner").Add<Probe>(journal); });
    long long madeIn = -1;
    const auto make = [&]
    {
        madeIn = rt.runtime->GetClock().FrameCount();
        spawner->GetScene().Create("Sprout").Add<Probe>(journal);
    };
    // The handler removes itself on its first call; otherwise each later frame or step would make
    // another Sprout and spoil the counts.
    spawner->On(c.event,
                [&]
                {
                    spawner->On(c.event, nullptr);
                    if (c.via == Via::Routine)
                        spawner->StartRoutine(CallAfterAFrame(make));
                    else if (c.via == Via::DelayedCall)
                        spawner->Invoke(make, 0.0f);
                    else
                        make();
                });

    constexpr int kFrames = 8;
    rt.Frames(kFrames);

    // Fails if make never ran, which leaves -1. It also needs the clock to count a frame before
    // that frame's events go out, since the "start" case runs in the very first frame and must not
    // see 0.
    ASSERT_GT(madeIn, 0);
    const Lines sprout = journal->Of("Sprout");
    // An ASSERT and not an EXPECT, because it leaves the test here; with fewer than three lines,
    // begin() + 3 would pass the end.
    ASSERT_GE(sprout.size(), 3u);
    EXPECT_EQ(Lines(sprout.begin(), sprout.begin() + 3), (Lines{"created", "activated", "start"}));
    EXPECT_EQ(journal->Count("Sprout start"), 1);
    const int frames = journal->Count("Sprout frame");
    // A Sprout made in frame 2 of 8 is sure of the 6 frames that follow and may also get one in
    // frame 2 itself, depending on when in that frame it was made, so 6 or 7 are accepted.
    EXPECT_GE(frames, kFrames - madeIn);
    EXPECT_LE(frames, kFrames - madeIn + 1);
}

INSTANTIATE_TEST_SUITE_P(Places, MadeDuringFrameTest,
                         ::testing::Values(MadeDuringCase{"OnStart", "start", Via::Directly},
                                           MadeDuringCase{"OnFrame", "frame", Via::Directly},
                                           MadeDuringCase{"OnPhysicsStep", "physics-step", Via::Directly},
                                           MadeDuringCase{"Routine", "frame", Via::Routine},
                                           MadeDuringCase{"DelayedCall", "frame", Via::DelayedCall}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fixed step: 0.02 s of game time per physics step, taken from an
// accumulator, whatever the frame length.
struct StepCase
{
    const char* name;
    float frame;
    int frames;
    int expectedSteps;
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class PhysicsStepTest : public ::testing::TestWithParam<StepCase>
{
};

TEST_P(PhysicsStepTest, PhysicsStepsFollowGameTimeNotFrames)
{
    const StepCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    rt.Boot([&](Scene& s) { s.Create("Broom").Add<Probe>(journal); });

    // Bounds for one frame, widened by a step each way for what the accumulator carries over. For
    // 0.1 s the ratio is 5, giving 4 to 6; for 1/60 s it is 0.83, giving -1 (raised to 0 below) to
    // 2. The 1e-3 keeps a ratio such as 4.9999 from being floored to 4, or 5.0001 from being
    // raised to 6.
    const int perFrameLow = static_cast<int>(std::floor(c.frame / Clock::kPhysicsStep + 1e-3f)) - 1;
    const int perFrameHigh = static_cast<int>(std::ceil(c.frame / Clock::kPhysicsStep - 1e-3f)) + 1;
    int total = 0;
    for (int i = 0; i < c.frames; ++i)
    {
        journal->Clear();
        rt.Frame(c.frame);
        const int steps = journal->Count("Broom physics-step");
        EXPECT_GE(steps, std::max(0, perFrameLow)) << "frame " << i;
        EXPECT_LE(steps, perFrameHigh) << "frame " << i;
        total += steps;
    }
    // Rounding in the summed float frame times can move the last step just past the final frame,
    // hence the slack of one.
    EXPECT_NEAR(total, c.expectedSteps, 1);
}

INSTANTIATE_TEST_SUITE_P(Frames, PhysicsStepTest,
                         ::testing::Values(StepCase{"Sixtieth", 1.0f / 60.0f, 600, 500},
                                           StepCase{"Thirtieth", 1.0f / 30.0f, 300, 500},
                                           StepCase{"Hundredth", 0.01f, 1000, 500},
                                           StepCase{"LongestFrame", 0.1f, 100, 500}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTest, SixtiethFramesGiveNoneOrOneStepAndFiveInSix)
{
    rt.Boot([&](Scene& s) { s.Create("Broom").Add<Probe>(journal); });
    std::vector<int> steps;
    for (int i = 0; i < 60; ++i)
    {
        journal->Clear();
        rt.Frame(1.0f / 60.0f);
        steps.push_back(journal->Count("Broom physics-step"));
    }
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_TRUE(steps[i] == 0 || steps[i] == 1) << "frame " << i;
    // Six frames are 0.1 s, worth five steps. From an empty accumulator they give 0, 1, 1, 1, 1,
    // 1; the sixth lands right on 0.02 s, where rounding can push the step into the next window,
    // so 4 to 6 are accepted.
    for (size_t i = 0; i + 6 <= steps.size(); i += 6)
    {
        int window = 0;
        for (size_t k = i; k < i + 6; ++k)
            window += steps[k];
        EXPECT_NEAR(window, 5, 1) << "frames " << i << " to " << i + 5;
    }
}

// A stall (a debugger pause, a slow disk) counts as one longest frame, so the
// simulation does not take a burst of catch-up steps.
TEST_F(BehaviourTest, AStallCountsAsTheLongestFrame)
{
    rt.Boot([&](Scene& s) { s.Create("Broom").Add<Probe>(journal); });
    rt.Frames(3);
    // The three frames have already put 0.05 s on the clock, so the stall is measured as a
    // difference.
    const double before = rt.runtime->GetClock().Time();
    journal->Clear();

    rt.Frame(5.0f);

    EXPECT_FLOAT_EQ(rt.runtime->GetClock().DeltaTime(), Clock::kMaxFrame);
    EXPECT_NEAR(rt.runtime->GetClock().Time() - before, Clock::kMaxFrame, 1e-6);
    // Cut to 0.1 s, the stall gives five steps, or six with what the accumulator already held.
    // Uncut, 5 s would ask for 250.
    EXPECT_GE(journal->Count("Broom physics-step"), 5);
    EXPECT_LE(journal->Count("Broom physics-step"), 6);

    // A negative frame length is taken as zero, so game time does not run backwards.
    rt.Frame(-1.0f);
    EXPECT_FLOAT_EQ(rt.runtime->GetClock().DeltaTime(), 0.0f);
}

TEST_F(BehaviourTest, ClockCountsGameTimeSinceStart)
{
    rt.Boot([](Scene&) {});
    rt.Frames(30);
    rt.Frame(0.5f);
    rt.Frame(0.05f);

    // Thirty default frames of 1/60 s make 0.5 s, the 0.5 s frame is cut to 0.1 s and the 0.05 s
    // frame passes whole. A shortened frame still counts as one, hence 32.
    EXPECT_NEAR(rt.runtime->GetClock().Time(), 0.5 + 0.1 + 0.05, 1e-5);
    EXPECT_EQ(rt.runtime->GetClock().FrameCount(), 32);
}

// Behaviours that are not live hear nothing: no frames, no steps, no trigger
// contacts, no pointer events.
struct SilentCase
{
    const char* name;
    std::function<void(SceneObject& parent, SceneObject& self, Behaviour& b)> silence;
};

void PrintTo(const SilentCase& c, std::ostream* os)
{
    *os << c.name;
}

class SilentBehaviourTest : public ::testing::TestWithParam<SilentCase>
{
};

TEST_P(SilentBehaviourTest, BehaviourThatIsNotLiveGetsNoEvents)
{
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    SceneObject* parent = nullptr;
    SceneObject* self = nullptr;
    Probe* probe = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& canvas = s.Create("Canvas");
            canvas.Add<Canvas>();
            parent = &s.Create("Parent", &canvas);
            parent->localPosition = {640, 360, 0};
            self = &s.Create("Self", parent);
            // The image gives Self an area for the pointer to hit, and the tap below lands on its
            // position. The body has no gravity, so Self does not fall out of the zone before the
            // checks.
            self->Add<Image>(Sprite{}, Vec2{200, 200});
            self->Add<Body>().SetGravityScale(0.0f);
            self->Add<Collider>(Collider::Box({1, 1})).isTrigger = true;
            probe = &self->Add<Probe>(journal);
            // Another trigger right where it stands.
            SceneObject& zone = s.Create("Zone");
            zone.localPosition = {640, 360, 0};
            zone.Add<Collider>(Collider::Box({4, 4})).isTrigger = true;
            // Comes last, once the probe exists, but still during scene building. The probe is
            // therefore never live, and the empty journal expected below rules out "created" and
            // "activated" too.
            GetParam().silence(*parent, *self, *probe);
        });

    rt.RunFor(0.5f);
    rt.Tap({640, 360});
    // Press, move by 10 and release fall in separate frames, so a drag is tried as well as the
    // tap.
    rt.Queue(InputEvent::Kind::PointerDown, {640, 360});
    rt.Frame();
    rt.Queue(InputEvent::Kind::PointerMove, {650, 360});
    rt.Frame();
    rt.Queue(InputEvent::Kind::PointerUp, {650, 360});
    rt.Frame();

    // googletest evaluates the streamed message only when the check fails, so front() is not
    // called on an empty vector.
    EXPECT_TRUE(journal->lines.empty()) << journal->lines.front();
}

INSTANTIATE_TEST_SUITE_P(Ways, SilentBehaviourTest,
                         ::testing::Values(SilentCase{"InactiveObject",
                                                      [](SceneObject&, SceneObject& o, Behaviour&)
                                                      {
                                                          o.SetActive(false);
                                                      }},
                                           SilentCase{"InactiveParent",
                                                      [](SceneObject& p, SceneObject&, Behaviour&)
                                                      {
                                                          p.SetActive(false);
                                                      }},
                                           SilentCase{"DisabledBehaviour",
                                                      [](SceneObject&, SceneObject&, Behaviour& b)
                                                      {
                                                          b.SetEnabled(false);
                                                      }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BehaviourTest, DisabledBehaviourHearsNothingWhileAnotherOnTheObjectDoes)
{
    // Both probes sit on Cat and would write lines under the same name, so the disabled one gets
    // its own journal to tell them apart.
    auto quiet = std::make_shared<Journal>();
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& o = s.Create("Cat");
            o.Add<Probe>(journal);
            o.Add<Probe>(quiet).SetEnabled(false);
            o.Add<Collider>(Collider::Box({1, 1})).isTrigger = true;
            s.Create("Zone").Add<Collider>(Collider::Box({1, 1})).isTrigger = true;
        });
    rt.RunFor(0.2f);

    EXPECT_EQ(journal->Count("Cat trigger-begin Zone"), 1);
    EXPECT_TRUE(quiet->lines.empty());
}

// A kind of component the scene knows nothing of, which moves by itself: it
// counts the frames and the time it is advanced by.
class Spinner : public Cloneable<Spinner>
{
public:
    const char* TypeName() const override { return "Spinner"; }
    bool AdvancesEachFrame() const override { return true; }
    void Advance(float seconds) override
    {
        ++steps;
        turned += seconds;
    }

    // Counting the calls as well as summing the time tells three calls of 0.02 s from one call of
    // 0.06 s.
    int steps = 0;
    float turned = 0.0f;
};

TEST_F(BehaviourTest, ANewKindOfComponentIsAdvancedOnceAFrameByTheFrameTime)
{
    Spinner* spinner = nullptr;
    SceneObject* mould = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            spinner = &s.Create("Wheel").Add<Spinner>();
            mould = &s.CreateTemplate("Mould");
            mould->Add<Spinner>();
        });
    // Copied before the first frame, so the copy gets the same three frames as the wheel: 3 steps
    // and 3 * 0.02 = 0.06 s. The mould itself is a template and must stay at 0.
    Spinner* copy = rt.ActiveScene().Copy(*mould, Vec3{}).Get<Spinner>();
    rt.Frames(3, 0.02f);

    for (const Spinner* s : {spinner, copy})
    {
        EXPECT_EQ(s->steps, 3);
        EXPECT_NEAR(s->turned, 0.06f, 1e-6f);
    }
    EXPECT_EQ(mould->Get<Spinner>()->steps, 0);
}

// Only a live component is advanced; one that is not live keeps still.
struct StillCase
{
    const char* name;
    // Makes the spinner (on `self`, a child of `parent`) not live; returns the
    // spinner to watch.
    std::function<Spinner*(Scene& scene, SceneObject& parent, SceneObject& self, Spinner& spinner)> still;
};

void PrintTo(const StillCase& c, std::ostream* os)
{
    *os << c.name;
}

class StillComponentTest : public ::testing::TestWithParam<StillCase>
{
};

TEST_P(StillComponentTest, ComponentThatIsNotLiveIsNotAdvanced)
{
    TestRuntime rt;
    Spinner* watched = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& parent = s.Create("Parent");
            SceneObject& self = s.Create("Self", &parent);
            // The spinner is added while the arguments are evaluated, so it is in place before the
            // case makes it not live. No frame has run yet, so a single step later on would be an
            // advance it should not have had.
            watched = GetParam().still(s, parent, self, self.Add<Spinner>());
        });
    rt.Frames(5);

    EXPECT_EQ(watched->steps, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, StillComponentTest,
                         ::testing::Values(StillCase{"InactiveObject",
                                                     [](Scene&, SceneObject&, SceneObject& o, Spinner& c)
                                                     {
                                                         o.SetActive(false);
                                                         return &c;
                                                     }},
                                           StillCase{"InactiveParent",
                                                     [](Scene&, SceneObject& p, SceneObject&, Spinner& c)
                                                     {
                                                         p.SetActive(false);
                                                         return &c;
                                                     }},
                                           StillCase{"Disabled",
                                                     [](Scene&, SceneObject&, SceneObject&, Spinner& c)
                                                     {
                                                         c.SetEnabled(false);
                                                         return &c;
                                                     }},
                                           StillCase{"OnATemplate",
                                                     [](Scene& s, SceneObject&, SceneObject&, Spinner&)
                                                     {
                                                         // Watches a different spinner from the other cases:
                                                         // the one on Self is left live, while the one on the
                                                         // template must stay at 0.
                                                         return &s.CreateTemplate("Mould").Add<Spinner>();
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace moonbrew
