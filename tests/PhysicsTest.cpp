/*
 * Runs small scenes in a test runtime and checks the motion of bodies, the trigger contacts that
 * behaviours hear of, and the colliders found at a point. A test builds its scene in the function
 * given to Boot, lets frames pass with Steps or RunFor, then reads positions, velocities or the
 * journal. Probes write what they hear into a shared journal, from which ContactsOf picks the
 * trigger lines of one object. Objects with a Body are moved by the physics; stand-alone colliders
 * stay put unless code moves their object.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Physics.h"
#include "platform/Scene.h"

namespace moonbrew
{
namespace
{

using test::Journal;
using test::Near;
using test::Probe;
using test::TestRuntime;
using Lines = std::vector<std::string>;

// The tests count on 0.02 s here: fifty steps make one second.
constexpr float kStep = Clock::kPhysicsStep;

// Frames of exactly one physics step each.
void Steps(TestRuntime& rt, int count)
{
    rt.Frames(count, kStep);
}

// A trigger box centred on its object, with no body of its own. The caller may still add a probe,
// set the filter bits or hang it under another object, all before the first step.
SceneObject& MakeTrigger(Scene& s, const std::string& name, Vec3 at, Vec2 size)
{
    SceneObject& o = s.Create(name);
    o.localPosition = at;
    o.Add<Collider>(Collider::Box(size)).isTrigger = true;
    return o;
}

// Falling

class GravityTest : public ::testing::TestWithParam<float>
{
};

// The parameter is the gravity scale: 0 leaves the stone hanging, and a negative one makes it
// rise.
TEST_P(GravityTest, BodyFallsUnderGravityTimesItsScale)
{
    const float scale = GetParam();
    TestRuntime rt;
    SceneObject* stone = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            stone = &s.Create("Stone");
            stone->localPosition = {0, 100, 0};
            // With no collider and nothing else in the scene, gravity alone acts on the stone.
            stone->Add<Body>().SetGravityScale(scale);
        });

    Steps(rt, 50); // one second

    // Each step adds 9.81 * scale * 0.02 to the speed, which makes 9.81 * scale after fifty.
    // Adding up positions step by step misses the exact curve by about half a step's travel, near
    // 0.1 at scale 1, so the height below is given twice that room.
    EXPECT_NEAR(stone->Get<Body>()->Velocity().y, -9.81f * scale, 1e-3f);
    EXPECT_NEAR(stone->Get<Body>()->Velocity().x, 0.0f, 1e-6f);
    // Half g t squared, give or take the step.
    EXPECT_NEAR(stone->localPosition.y, 100 - 0.5f * 9.81f * scale, 0.02f * 9.81f * std::abs(scale) + 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Scales, GravityTest, ::testing::Values(0.0f, 1.0f, 2.0f, -0.5f),
                         [](const auto& info)
                         {
                             // A test name may hold no sign or decimal point, so the scale is
                             // spelled in tenths: -0.5 becomes Minus5Tenths and 2 becomes
                             // 20Tenths.
                             const int tenths = static_cast<int>(std::lround(info.param * 10));
                             return (tenths < 0 ? "Minus" : "") + std::to_string(std::abs(tenths)) + "Tenths";
                         });

TEST(PhysicsTest, WorldGravityIsNinePointEightOneDown)
{
    TestRuntime rt;
    Scene& s = rt.Boot([](Scene&) {});
    EXPECT_EQ(s.Physics().Gravity(), (Vec2{0.0f, -9.81f}));
}

// Impulses

enum class When
{
    // The impulse comes straight after the scene is built, when the physics has not stepped yet.
    BeforeTheFirstStep,
    // Three steps have gone by with the mass already set.
    WhileRunning,
    // Three steps run with the default mass, and the new one is set just before the impulse, with
    // no step between them to take it in.
    RightAfterAMassChange
};

// One moment and one mass for the impulse; the name also becomes the name of the test.
struct ImpulseCase
{
    const char* name;
    When when;
    float mass;
};

// GoogleTest finds this by the type of its argument and prints the name instead of the raw bytes
// of the case.
void PrintTo(const ImpulseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImpulseTest : public ::testing::TestWithParam<ImpulseCase>
{
};

// The new velocity must be readable at once, before another step, since game code may look at it
// in the same frame.
TEST_P(ImpulseTest, ImpulseChangesVelocityByImpulseOverMassAtOnce)
{
    const ImpulseCase& c = GetParam();
    TestRuntime rt;
    Body* body = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            body = &s.Create("Witch").Add<Body>();
            body->SetGravityScale(0.0f);
            // Starting with some speed shows that an impulse adds to the velocity and does not
            // replace it.
            body->SetVelocity({1, 0});
            if (c.when != When::RightAfterAMassChange)
                body->SetMass(c.mass);
        });
    if (c.when != When::BeforeTheFirstStep)
        Steps(rt, 3);
    // From here the impulse must be divided by the new mass, not by the one the last step worked
    // with.
    if (c.when == When::RightAfterAMassChange)
        body->SetMass(c.mass);

    body->AddImpulse({3, 4});

    // With mass 2 the impulse adds (1.5, 2), so the velocity goes from (1, 0) to (2.5, 2).
    const Vec2 expected{1 + 3 / c.mass, 4 / c.mass};
    EXPECT_NEAR(body->Velocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(body->Velocity().y, expected.y, 1e-4f);
    // Two more steps must leave the velocity alone: an impulse that was also kept for the next
    // step would count twice. There is no gravity here to change it.
    Steps(rt, 2);
    EXPECT_NEAR(body->Velocity().x, expected.x, 1e-4f);
    EXPECT_NEAR(body->Velocity().y, expected.y, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImpulseTest,
    ::testing::Values(ImpulseCase{"BeforeTheFirstStepUnitMass", When::BeforeTheFirstStep, 1.0f},
                      ImpulseCase{"BeforeTheFirstStepHeavy", When::BeforeTheFirstStep, 2.0f},
                      ImpulseCase{"WhileRunningLight", When::WhileRunning, 0.5f},
                      ImpulseCase{"WhileRunningHeavy", When::WhileRunning, 4.0f},
                      ImpulseCase{"RightAfterAMassChange", When::RightAfterAMassChange, 2.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// Drag

TEST(PhysicsTest, LinearDragSlowsABodyAboutExponentially)
{
    // Drag 0 is the control: that leaf must keep its full speed of 10.
    const float drags[] = {0.0f, 0.5f, 1.0f, 2.0f};
    for (const float drag : drags)
    {
        TestRuntime rt;
        Body* body = nullptr;
        rt.Boot(
            [&](Scene& s)
            {
                body = &s.Create("Leaf").Add<Body>();
                body->SetGravityScale(0.0f);
                body->SetLinearDrag(drag);
                body->SetVelocity({10, 0});
            });
        Steps(rt, 50);
        // After one second the speed should be 10 * exp(-drag), about 3.68 for drag 1. Slowing
        // down in steps only comes near that curve, hence the five percent either way.
        EXPECT_NEAR(body->Velocity().x, 10.0f * std::exp(-drag), 0.05f * 10.0f * std::exp(-drag))
            << "drag " << drag;
    }
}

// Trigger contacts

class TriggerTest : public ::testing::Test
{
protected:
    TestRuntime rt;
    // The probes of a test write to this one journal, and their lines are told apart by the
    // object's name.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

// The trigger lines of one object, oldest first and without its own name in front. Other things a
// probe notes are left out, so a test can compare the whole list and catch repeats as well as
// gaps.
Lines ContactsOf(const Journal& journal, const std::string& who)
{
    Lines found;
    // rfind from position 0 can match at the very start only, which makes it a test for the
    // prefix.
    for (const std::string& line : journal.Of(who))
        if (line.rfind("trigger-", 0) == 0)
            found.push_back(line);
    return found;
}

TEST_F(TriggerTest, FallingBodyReportsTheZoneOnceInAndOnceOutBothWays)
{
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& berry = s.Create("Berry");
            berry.localPosition = {0, 3, 0};
            berry.Add<Body>();
            // This collider is solid, but the zone is a trigger, so the berry falls through it
            // instead of landing.
            berry.Add<Collider>(Collider::Circle(0.25f));
            berry.Add<Probe>(journal);
            MakeTrigger(s, "Zone", {0, 0, 0}, {4, 1}).Add<Probe>(journal);
        });
    // The berry touches the zone at height 0.75, after about 0.68 s, and leaves it at -0.75, after
    // about 0.87 s. The rest of the time would show a repeated contact.
    rt.RunFor(1.5f);

    EXPECT_EQ(ContactsOf(*journal, "Berry"), (Lines{"trigger-begin Zone", "trigger-end Zone"}));
    EXPECT_EQ(ContactsOf(*journal, "Zone"), (Lines{"trigger-begin Berry", "trigger-end Berry"}));
}

// A child's collider is part of the parent's body: it moves with it, and the
// parent's behaviours hear of its contacts too.
TEST_F(TriggerTest, ChildColliderBelongsToTheParentBody)
{
    SceneObject* witch = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            witch = &s.Create("Witch");
            witch->localPosition = {0.37f, 5.13f, 0};
            // The witch has a body but no collider of her own, so whatever she hears of contacts
            // must come from the hat.
            witch->Add<Body>();
            witch->Add<Probe>(journal);
            SceneObject& hat = s.Create("Hat", witch);
            hat.localPosition = {0.31f, 0.73f, 0};
            hat.Add<Collider>(Collider::Circle(0.2f)).isTrigger = true;
            hat.Add<Probe>(journal);
            // The star reaches 1.5 to either side of the middle. The hat hangs at x 0.68, so it
            // falls straight through.
            MakeTrigger(s, "Star", {0, 2, 0}, {3, 0.5f}).Add<Probe>(journal);
        });
    rt.RunFor(1.5f);

    // She must really have fallen past the star, or the end of the contact would prove nothing.
    EXPECT_LT(witch->localPosition.y, 0.0f);
    EXPECT_EQ(ContactsOf(*journal, "Witch"), (Lines{"trigger-begin Star", "trigger-end Star"}));
    EXPECT_EQ(ContactsOf(*journal, "Hat"), (Lines{"trigger-begin Star", "trigger-end Star"}));
    // The other side is told of the object that holds the collider, the hat, and not of the body's
    // object.
    EXPECT_EQ(ContactsOf(*journal, "Star"), (Lines{"trigger-begin Hat", "trigger-end Hat"}));
}

// A slow body stays inside the zone for hundreds of steps while its position
// takes every kind of float value; the child's shape must not be rebuilt
// (which would end and begin the contact again) just because the sum of
// positions rounds differently.
TEST_F(TriggerTest, SlowBodyWithAChildColliderStaysInContactWithoutRepeats)
{
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& moth = s.Create("Moth");
            moth.localPosition = {-6.123f, 1.377f, 0};
            Body& body = moth.Add<Body>();
            // Without gravity or drag set, the moth drifts at a steady speed from left to right
            // through the lamp.
            body.SetGravityScale(0.0f);
            body.SetVelocity({0.7f, -0.11f});
            moth.Add<Probe>(journal);
            SceneObject& wing = s.Create("Wing", &moth);
            wing.localPosition = {0.333f, -0.271f, 0};
            wing.localScale = {0.7f, 0.7f, 1};
            wing.Add<Collider>(Collider::Box({0.5f, 0.3f})).isTrigger = true;
            MakeTrigger(s, "Lamp", {0, 0, 0}, {10, 6}).Add<Probe>(journal);
        });
    // The wing enters within the first second and leaves at the far side before the sixteenth, so
    // the end belongs to a real parting.
    rt.RunFor(20.0f);

    // Comparing the whole list makes any extra end and begin in the middle fail the test.
    EXPECT_EQ(ContactsOf(*journal, "Moth"), (Lines{"trigger-begin Lamp", "trigger-end Lamp"}));
}

// A collider is part of whichever body its object is under now: moved under
// a body's object, it carries that body, which then lands on a floor.
TEST(PhysicsTest, ColliderMovedUnderABodyBecomesPartOfIt)
{
    TestRuntime rt;
    SceneObject* witch = nullptr;
    SceneObject* hat = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            witch = &s.Create("Witch");
            witch->localPosition = {5, 5, 0};
            // With no gravity the witch waits at her place while the hat is still a stand-alone
            // collider.
            witch->Add<Body>().SetGravityScale(0.0f);
            hat = &s.Create("Hat");
            hat->localPosition = {0, 5, 0};
            hat->Add<Collider>(Collider::Circle(0.2f));
            // The floor reaches from x -2 to 2. The hat at 0 is above it and the witch at 5 is
            // not, so she can be stopped only by carrying the hat.
            s.Create("Floor").Add<Collider>(Collider::Box({4, 0.5f}));
        });
    rt.RunFor(1.0f);
    // The hat keeps its place in the world when it changes parent, so it ends up five units to the
    // left of the witch and still above the floor.
    hat->SetParent(witch);
    witch->Get<Body>()->SetGravityScale(1.0f);
    rt.RunFor(2.0f);

    // The floor's top is at 0.25 and the hat's radius is 0.2, so its centre rests at 0.45. The
    // witch started level with the hat and must stop at the same height.
    EXPECT_NEAR(hat->WorldPosition().y, 0.45f, 0.05f);
    EXPECT_NEAR(witch->WorldPosition().y, 0.45f, 0.05f);
}

// A scrolling chunk has no body; code moves it every frame towards the
// limiter, which has none either. They meet after several seconds, also when
// both stood still long enough to fall asleep before the chunk set off, and
// also when other chunks, far off, could meet the limiter too.
struct StandAloneCase
{
    const char* name;
    bool chunkIsTrigger;
    bool moveTheLimiter; // instead of the chunk
    // How long the mover is kept switched off before it sets off; 0 lets it move from the first
    // frame.
    float restSeconds = 0.0f;
    // Chunks far above the path that stand still and share the limiter as their one possible
    // partner.
    int otherChunks = 0;
};

void PrintTo(const StandAloneCase& c, std::ostream* os)
{
    *os << c.name;
}

class StandAloneContactTest : public ::testing::TestWithParam<StandAloneCase>
{
};

TEST_P(StandAloneContactTest, CodeMovedStandAloneCollidersReportTheirContact)
{
    const StandAloneCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& chunk = s.Create("Chunk");
            chunk.localPosition = {12, 0, 0};
            chunk.Add<Collider>(Collider::Box({2, 2})).isTrigger = c.chunkIsTrigger;
            Probe& chunkProbe = chunk.Add<Probe>(journal);
            SceneObject& limiter = MakeTrigger(s, "Limiter", {-2, 0, 0}, {1, 10});
            Probe& limiterProbe = limiter.Add<Probe>(journal);
            // The other chunks can meet the limiter only, which makes it the
            // one side of the pair with a dynamic body.
            limiter.Get<Collider>()->category = 4;
            // They start at height 50 while the limiter reaches up to 5, so they never touch it.
            // Their mask of 4 lets in the limiter's category and shuts out the moving chunk and
            // one another.
            for (int i = 0; i < c.otherChunks; ++i)
            {
                Collider& other =
                    *MakeTrigger(s, "Other", {12, 50.0f + 5.0f * static_cast<float>(i), 0}, {2, 2})
                         .Get<Collider>();
                other.category = 2;
                other.mask = 4;
            }
            // Three units a second: they touch after about 4.2 s and part at 5.2 s.
            Probe& mover = c.moveTheLimiter ? limiterProbe : chunkProbe;
            // Whichever side moves, the gap closes at the same speed, so the same times hold for
            // every case.
            const float direction = c.moveTheLimiter ? 1.0f : -1.0f;
            // The direction is copied because it ends with this building function, while the
            // handler runs in later frames. The probe belongs to the scene and is still there
            // then.
            mover.On("frame", [&mover, direction]
                     { mover.Object().localPosition.x += direction * 3.0f * mover.Time().DeltaTime(); });
            // A disabled probe gets no frame call, so the mover stands still until the test
            // enables it.
            mover.SetEnabled(c.restSeconds == 0.0f);
        });
    if (c.restSeconds > 0.0f)
    {
        rt.RunFor(c.restSeconds);
        // Nothing may be reported during the rest: the two are still 12.5 units apart.
        EXPECT_TRUE(ContactsOf(*journal, "Limiter").empty());
        // The reference used while building is gone by now, so the mover is looked up by name.
        Probe* mover = rt.ActiveScene().FindByName(c.moveTheLimiter ? "Limiter" : "Chunk")->Get<Probe>();
        mover->SetEnabled(true);
    }

    // This stops between the touch and the parting: the contact has begun and must not have ended,
    // nor begun twice.
    rt.RunFor(4.6f);
    EXPECT_EQ(ContactsOf(*journal, "Limiter"), (Lines{"trigger-begin Chunk"}));
    // In all 7.6 s of movement, well past the parting.
    rt.RunFor(3.0f);
    EXPECT_EQ(ContactsOf(*journal, "Limiter"), (Lines{"trigger-begin Chunk", "trigger-end Chunk"}));
    EXPECT_EQ(ContactsOf(*journal, "Chunk"), (Lines{"trigger-begin Limiter", "trigger-end Limiter"}));
}

// The limiter is a trigger in each case, so a contact is due whether the chunk is solid or not.
// The cases with a rest use both movers, alone and among other chunks.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandAloneContactTest,
    ::testing::Values(StandAloneCase{"SolidChunkMoves", false, false},
                      StandAloneCase{"TriggerChunkMoves", true, false},
                      StandAloneCase{"LimiterMoves", false, true},
                      StandAloneCase{"ChunkMovesAfterARest", true, false, 2.0f},
                      StandAloneCase{"LimiterMovesAfterARest", false, true, 2.0f},
                      StandAloneCase{"OneOfManyChunksMovesAfterARest", true, false, 2.0f, 3},
                      StandAloneCase{"LimiterOfManyChunksMovesAfterARest", false, true, 2.0f, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A scrolling row carries a floor the bird lands on and two posts she flies
// through, and eight far-off markers that meet nothing: once with the row, so
// that most of the world moves by one displacement each step, once standing
// still. The bird's flight and contacts must be the same to the last bit.
std::vector<std::string> ScrollingRowFlight(bool markersScroll)
{
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& bird = s.Create("Bird");
            bird.localPosition = {0.13f, 2.71f, 0};
            bird.Add<Body>();
            bird.Add<Collider>(Collider::Circle(0.3f));
            Probe& probe = bird.Add<Probe>(journal);
            // One line a frame with the bird's place and speed. It starts with the bird's name, so
            // Of picks it up together with her contacts, in the order they happened.
            probe.On("frame",
                     [&probe, &journal]
                     {
                         const Vec3 at = probe.Object().WorldPosition();
                         const Vec2 v = probe.Object().Get<Body>()->Velocity();
                         char line[160];
                         // %a writes a float in hexadecimal without rounding, so equal lines mean
                         // equal values to the last bit; a decimal format could hide a small
                         // difference.
                         std::snprintf(line, sizeof line, "Bird at %a %a moving %a %a", at.x, at.y, v.x, v.y);
                         journal->lines.emplace_back(line);
                     });
            SceneObject& row = s.Create("Row");
            Probe& scroll = row.Add<Probe>(journal);
            // Only the row is moved by code. What hangs under it follows, and the bird does not.
            scroll.On("frame",
                      [&scroll] { scroll.Object().localPosition.x -= 4.37f * scroll.Time().DeltaTime(); });
            SceneObject& floor = s.Create("Floor", &row);
            floor.localPosition = {6.1f, -1.3f, 0};
            // The top of the floor is at -0.8, so the bird rests at about -0.5. At 4.37 units a
            // second the row moves some 22 units in five seconds, and the floor is long enough to
            // stay under her.
            floor.Add<Collider>(Collider::Box({40, 1}));
            // The row still stands at the origin, so changing the parent leaves the place as
            // written. If the bird keeps her x, the post reaches her after about 1.1 s and the bar
            // after about 3 s.
            MakeTrigger(s, "Post", {5.3f, 1, 0}, {0.5f, 6}).SetParent(&row);
            MakeTrigger(s, "Bar", {13.9f, 0, 0}, {0.5f, 10}).SetParent(&row);
            for (int i = 0; i < 8; ++i)
            {
                // Markers at height 40 are out of reach of everything else, so moving or not, they
                // must have no effect on her.
                SceneObject& marker = MakeTrigger(s, "Marker", {2.0f * static_cast<float>(i), 40, 0}, {1, 1});
                if (markersScroll)
                    marker.SetParent(&row);
            }
        });
    rt.RunFor(5.0f);
    return journal->Of("Bird");
}

TEST(PhysicsTest, ScrollingMostOfTheWorldChangesNothingForABodyInIt)
{
    // The flight with standing markers is the measure for the other one.
    const std::vector<std::string> still = ScrollingRowFlight(false);
    EXPECT_EQ(ScrollingRowFlight(true), still);
    // Two flights in which nothing happened would be equal too. These counts show that the bird
    // did meet the post, did leave the bar and never met a marker.
    EXPECT_EQ(std::count(still.begin(), still.end(), "trigger-begin Post"), 1);
    EXPECT_EQ(std::count(still.begin(), still.end(), "trigger-end Bar"), 1);
    EXPECT_EQ(std::count(still.begin(), still.end(), "trigger-begin Marker"), 0);
}

// Covers both ways of being inactive: by the object's own flag and through a parent that is
// switched off. Both colliders lie in the middle of the zone and would touch it if they took part.
TEST_F(TriggerTest, InactiveObjectColliderTakesNoPart)
{
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& sleeper = s.Create("Sleeper");
            sleeper.Add<Body>().SetGravityScale(0.0f);
            sleeper.Add<Collider>(Collider::Box({1, 1}));
            sleeper.SetActive(false);
            SceneObject& parent = s.Create("Parent");
            parent.SetActive(false);
            s.Create("Ornament", &parent).Add<Collider>(Collider::Box({1, 1}));
            MakeTrigger(s, "Zone", {0, 0, 0}, {3, 3}).Add<Probe>(journal);
        });
    rt.RunFor(1.0f);

    EXPECT_TRUE(ContactsOf(*journal, "Zone").empty());
}

// Colliders that go inactive and come back, stand-alone or on a body, are
// found at a point again, in the order they were made.
TEST_F(TriggerTest, CollidersBackFromInactivityAreFoundInTheOrderTheyWereMade)
{
    std::vector<SceneObject*> made;
    rt.Boot(
        [&](Scene& s)
        {
            // All four boxes cover the same place, so the query finds each active one and the
            // order is what is left to compare.
            for (const char* name : {"First", "Second", "Third"})
                made.push_back(&MakeTrigger(s, name, {0, 0, 0}, {2, 2}));
            SceneObject& held = s.Create("Held");
            held.Add<Body>().SetGravityScale(0.0f);
            held.Add<Collider>(Collider::Box({2, 2}));
            made.push_back(&held);
        });
    Scene& scene = *rt.runtime->ActiveScene();
    const auto namesAt = [&]
    {
        Lines names;
        for (const Collider* c : scene.Physics().CollidersAt({0.5f, 0.5f}))
            names.push_back(c->Object().name);
        return names;
    };
    const Lines all{"First", "Second", "Third", "Held"};
    Steps(rt, 2);
    ASSERT_EQ(namesAt(), all);

    // One stand-alone collider and one on a body go, since both kinds have to find their old place
    // again.
    made[0]->SetActive(false);
    made[3]->SetActive(false);
    Steps(rt, 2);
    EXPECT_EQ(namesAt(), (Lines{"Second", "Third"}));

    // They come back in the opposite order. A list that put returning colliders at its end would
    // now read Second, Third, Held, First.
    made[3]->SetActive(true);
    made[0]->SetActive(true);
    EXPECT_EQ(namesAt(), all); // before any step, as a press in the same frame
    // The first step after the return must not change the order either.
    Steps(rt, 2);
    EXPECT_EQ(namesAt(), all);
}

// Counts the begins alone; whether going inactive reports an end is not asked here.
TEST_F(TriggerTest, DeactivatingMidContactGivesNoFurtherBeginUntilItIsBack)
{
    SceneObject* berry = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            berry = &s.Create("Berry");
            berry->Add<Body>().SetGravityScale(0.0f);
            berry->Add<Collider>(Collider::Circle(0.3f));
            MakeTrigger(s, "Zone", {0, 0, 0}, {3, 3}).Add<Probe>(journal);
        });
    rt.RunFor(0.2f);
    ASSERT_EQ(journal->Count("Zone trigger-begin Berry"), 1);

    // The berry goes while still inside the zone, and a second without it must bring no new begin.
    berry->SetActive(false);
    rt.RunFor(1.0f);
    EXPECT_EQ(journal->Count("Zone trigger-begin Berry"), 1);

    // It comes back at the same spot. Overlapping again counts as a new contact, though nothing
    // has moved.
    berry->SetActive(true);
    rt.RunFor(0.2f);
    EXPECT_EQ(journal->Count("Zone trigger-begin Berry"), 2);
}

// The filter bits of two overlapping colliders and whether they should meet.
struct FilterCase
{
    const char* name;
    std::uint16_t categoryA, maskA, categoryB, maskB;
    bool contact;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class CollisionFilterTest : public ::testing::TestWithParam<FilterCase>
{
};

// Both directions have to agree: A's category must share a bit with B's mask, and B's category
// with A's mask. One refusal is enough to prevent the contact.
TEST_P(CollisionFilterTest, ContactNeedsEachCategoryInTheOtherMask)
{
    const FilterCase& c = GetParam();
    TestRuntime rt;
    auto journal = std::make_shared<Journal>();
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& a = s.Create("A");
            a.Add<Body>().SetGravityScale(0.0f);
            Collider& ca = a.Add<Collider>(Collider::Box({1, 1}));
            // The bits are set after the collider is added but before the first step, so the first
            // contact already goes by them.
            ca.category = c.categoryA;
            ca.mask = c.maskA;
            // The boxes overlap by half a unit from the start, so the filter alone decides whether
            // there is a contact.
            SceneObject& b = MakeTrigger(s, "B", {0.5f, 0, 0}, {1, 1});
            b.Add<Probe>(journal);
            Collider& cb = *b.Get<Collider>();
            cb.category = c.categoryB;
            cb.mask = c.maskB;
        });
    rt.RunFor(0.2f);

    EXPECT_EQ(journal->Count("B trigger-begin A"), c.contact ? 1 : 0);
}

// In SecondDoesNotWantFirst, B's category 4 is in A's mask 4, but A's category 2 is not in B's
// mask 1, so they do not meet. An empty mask refuses everything.
INSTANTIATE_TEST_SUITE_P(Masks, CollisionFilterTest,
                         ::testing::Values(FilterCase{"Defaults", 1, 0xFFFF, 1, 0xFFFF, true},
                                           FilterCase{"EachWantsTheOther", 2, 4, 4, 2, true},
                                           FilterCase{"SecondDoesNotWantFirst", 2, 4, 4, 1, false},
                                           FilterCase{"FirstDoesNotWantSecond", 2, 8, 4, 2, false},
                                           FilterCase{"EmptyMask", 1, 0, 1, 0xFFFF, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Solid shapes

TEST(PhysicsTest, TwoStandAloneCollidersDoNotPushEachOther)
{
    TestRuntime rt;
    Collider* left = nullptr;
    Collider* right = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            left = &s.Create("Left").Add<Collider>(Collider::Box({1, 1}));
            SceneObject& r = s.Create("Right");
            // The two solid boxes share the strip from x 0 to 0.5, which would drive two bodies
            // apart.
            r.localPosition = {0.5f, 0, 0};
            right = &r.Add<Collider>(Collider::Box({1, 1}));
        });
    rt.RunFor(2.0f);

    // Each point lies 0.05 inside a corner on its box's outer side, so a small push away from it
    // would uncover it. Contains asks the collider and localPosition the object; neither may have
    // moved.
    EXPECT_TRUE(left->Contains({-0.45f, 0.45f}));
    EXPECT_TRUE(right->Contains({0.95f, -0.45f}));
    EXPECT_TRUE(Near(left->Object().localPosition, {0, 0, 0}));
    EXPECT_TRUE(Near(right->Object().localPosition, {0.5f, 0, 0}));
}

TEST(PhysicsTest, BodyLandsOnAStandAloneFloorThatStaysPut)
{
    TestRuntime rt;
    SceneObject* box = nullptr;
    Collider* floor = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& ground = s.Create("Ground");
            // The ground is two units thick, which puts its top at 0 and the middle of the resting
            // box at 0.5.
            ground.localPosition = {0, -1, 0};
            floor = &ground.Add<Collider>(Collider::Box({20, 2}));
            box = &s.Create("Box");
            box->localPosition = {0, 3, 0};
            box->Add<Body>();
            box->Add<Collider>(Collider::Box({1, 1}));
        });
    // The fall of 2.5 units takes about 0.7 s, and the rest is time for the box to settle.
    rt.RunFor(3.0f);

    EXPECT_NEAR(box->localPosition.y, 0.5f, 0.05f);
    EXPECT_NEAR(box->Get<Body>()->Velocity().y, 0.0f, 0.05f);
    // Two opposite corners, each just inside the floor: if the landing had pushed it down or aside
    // by more than a little, one of them would lie outside.
    EXPECT_TRUE(floor->Contains({9.9f, -1.95f}));
    EXPECT_TRUE(floor->Contains({-9.9f, -0.05f}));
}

} // namespace
} // namespace moonbrew
