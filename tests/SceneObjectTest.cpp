/*
 * Exercises the scene tree through a TestRuntime: parenting and world placement, activity and
 * lookup, destruction at the end of a frame, and copying of templates and live objects. A test
 * boots the runtime with a lambda that may build objects, keeps raw pointers or references into
 * the scene, changes the tree or steps frames, and then compares what is left. Probe behaviours
 * write to a shared Journal, which is how the tests see which events arrived and how often.
 * Handles into the scene stop being usable once the frame that destroys their object has ended, so
 * results needed later are stored in plain flags.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using test::Journal;
using test::Near;
using test::Probe;
using test::TestRuntime;

// Compares addresses, not names, so a namesake elsewhere in the tree does not count. An object
// with a parent gives false.
bool IsRoot(const Scene& scene, const SceneObject* o)
{
    const auto& roots = scene.Roots();
    return std::find(roots.begin(), roots.end(), o) != roots.end();
}

class SceneObjectTest : public ::testing::Test
{
protected:
    TestRuntime rt;
    // gtest builds a new fixture for each test, so the journal starts empty every time.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

// Hierarchy

TEST_F(SceneObjectTest, ChildrenKeepTheirOrderAndReparentingAppends)
{
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& shelf = s.Create("Shelf");
    SceneObject& a = s.Create("A", &shelf);
    SceneObject& b = s.Create("B", &shelf);
    SceneObject& c = s.Create("C", &shelf);

    EXPECT_EQ(shelf.ChildCount(), 3);
    EXPECT_EQ(shelf.Child(0), &a);
    EXPECT_EQ(shelf.Child(2), &c);
    // An index past the end or below zero gives null instead of reading outside the list, so
    // callers may probe for a child without asking for the count first.
    EXPECT_EQ(shelf.Child(3), nullptr);
    EXPECT_EQ(shelf.Child(-1), nullptr);
    EXPECT_EQ(c.SiblingIndex(), 2);

    // Setting the parent an object already has is not a no-op: A is taken out and put back at the
    // end, so A, B, C becomes B, C, A and the indices of the others move down by one.
    a.SetParent(&shelf);
    EXPECT_EQ(shelf.Child(0), &b);
    EXPECT_EQ(shelf.Child(2), &a);
    EXPECT_EQ(a.SiblingIndex(), 2);
    EXPECT_EQ(b.SiblingIndex(), 0);

    SceneObject& crate = s.Create("Crate");
    // Shelf held B, C, A. Taking B out leaves two children there, and B becomes child 0 of the
    // empty crate.
    b.SetParent(&crate);
    EXPECT_EQ(b.Parent(), &crate);
    EXPECT_EQ(shelf.ChildCount(), 2);
    EXPECT_EQ(crate.Child(0), &b);

    // A null parent moves the object to the scene's root list. It has to leave the crate's child
    // list in the same call, or it would be reachable twice.
    b.SetParent(nullptr);
    EXPECT_EQ(b.Parent(), nullptr);
    EXPECT_EQ(crate.ChildCount(), 0);
    EXPECT_TRUE(IsRoot(s, &b));
}

TEST_F(SceneObjectTest, ReparentingUnderItselfOrItsOwnChildIsRefused)
{
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& top = s.Create("Top");
    SceneObject& below = s.Create("Below", &top);

    // Either call would close a loop, and a walk up the parents or down the children would then
    // have no end. The refusal is silent and leaves both links as they were, which the checks
    // below confirm from both sides.
    top.SetParent(&below);
    top.SetParent(&top);

    EXPECT_EQ(top.Parent(), nullptr);
    EXPECT_EQ(below.Parent(), &top);
    EXPECT_TRUE(IsRoot(s, &top));
}

// One row of the placement table: three inputs and the world position that must come out, worked
// out per axis.
struct WorldCase
{
    const char* name;
    Vec3 parentPosition;
    Vec3 parentScale;
    Vec3 childLocal;
    Vec3 expectedWorld;
};

// gtest finds this through argument-dependent lookup, so it has to stay in the namespace of
// WorldCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WorldCase& c, std::ostream* os)
{
    *os << c.name;
}

class WorldPositionTest : public ::testing::TestWithParam<WorldCase>
{
};

TEST_P(WorldPositionTest, WorldPositionIsParentPositionPlusLocalTimesParentScale)
{
    const WorldCase& c = GetParam();
    // This fixture does not derive from SceneObjectTest, so the test makes its own runtime.
    TestRuntime rt;
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& parent = s.Create("Parent");
    parent.localPosition = c.parentPosition;
    parent.localScale = c.parentScale;
    SceneObject& child = s.Create("Child", &parent);
    child.localPosition = c.childLocal;

    EXPECT_TRUE(Near(child.WorldPosition(), c.expectedWorld));

    // The reverse direction has to undo the parent's offset and scale. For ScaledParent, x = 7
    // needs a local x of (7 - 10) / 2 = -1.5, and y = -3 needs -3 / 3 = -1. No row uses a zero
    // scale, because no local value could then reach the target.
    child.SetWorldPosition({7.0f, -3.0f, 1.0f});
    EXPECT_TRUE(Near(child.WorldPosition(), {7.0f, -3.0f, 1.0f}));
}

// ScaledParent: x = 10 + 1 * 2 = 12, y = 0 + 1 * 3 = 3, z = 0 + 5 * 1 = 5. MirroredParent: a scale
// of -1 turns local x 2 into -2, while y = 1 + 1 * 1 = 2. HalfScale: x = -4 + 4 * 0.5 = -2, y = -4
// + 2 * 0.5 = -3. The lambda turns the row's name into part of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldPositionTest,
    ::testing::Values(WorldCase{"Offset", {10, 0, 0}, {1, 1, 1}, {1, 2, 3}, {11, 2, 3}},
                      WorldCase{"ScaledParent", {10, 0, 0}, {2, 3, 1}, {1, 1, 5}, {12, 3, 5}},
                      WorldCase{"MirroredParent", {0, 1, 0}, {-1, 1, 1}, {2, 1, 0}, {-2, 2, 0}},
                      WorldCase{"HalfScale", {-4, -4, 0}, {0.5f, 0.5f, 1}, {4, 2, 0}, {-2, -3, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneObjectTest, GrandchildCombinesEveryParentScale)
{
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& top = s.Create("Top");
    top.localPosition = {1, 0, 0};
    top.localScale = {2, 2, 1};
    SceneObject& middle = s.Create("Middle", &top);
    middle.localPosition = {1, 1, 0};
    middle.localScale = {3, 1, 1};
    SceneObject& leaf = s.Create("Leaf", &middle);
    leaf.localPosition = {1, 1, 0};

    // Middle is scaled by Top alone: x = 1 + 1 * 2 = 3 and y = 0 + 1 * 2 = 2. Middle's own scale
    // does not move Middle, only what hangs below it.
    EXPECT_TRUE(Near(middle.WorldPosition(), {3, 2, 0}));
    // Leaf's offset is multiplied by both scales above it: x = 3 + 1 * (2 * 3) = 9 and y = 2 + 1 *
    // (2 * 1) = 4. Using the nearest parent's scale alone would give x = 6.
    EXPECT_TRUE(Near(leaf.WorldPosition(), {9, 4, 0}));
    EXPECT_TRUE(Near(leaf.WorldScale(), {6, 2, 1}));
}

// One move of the item. The two flags choose the direction and the mode; the four vectors are what
// the item must show after the move.
struct ReparentCase
{
    const char* name;
    bool intoHolder; // from the root into Holder, or from Holder to the root
    // True recomputes the local values so that the item stays where it is in the world. False
    // leaves the local values alone, so the item may jump and change size.
    bool keepWorldPosition;
    Vec3 local;
    Vec3 localScale;
    Vec3 world;
    Vec3 worldScale;
};

void PrintTo(const ReparentCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReparentTest : public ::testing::TestWithParam<ReparentCase>
{
};

// Holder stands at (10, 0, 0) with scale (2, 2, 1). The item starts at the
// root at (4, 4, 0), or inside Holder at local (1, 1, 0).
TEST_P(ReparentTest, ReparentingKeepsWorldOrLocalPlaceAndScale)
{
    const ReparentCase& c = GetParam();
    TestRuntime rt;
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& holder = s.Create("Holder");
    holder.localPosition = {10, 0, 0};
    holder.localScale = {2, 2, 1};
    SceneObject& item = s.Create("Item", c.intoHolder ? nullptr : &holder);
    // The item's own scale is left at its default, so its world scale starts at 1 outside Holder
    // and at Holder's (2, 2, 1) inside it.
    item.localPosition = c.intoHolder ? Vec3{4, 4, 0} : Vec3{1, 1, 0};

    item.SetParent(c.intoHolder ? &holder : nullptr, c.keepWorldPosition);

    EXPECT_TRUE(Near(item.localPosition, c.local));
    EXPECT_TRUE(Near(item.localScale, c.localScale));
    EXPECT_TRUE(Near(item.WorldPosition(), c.world));
    EXPECT_TRUE(Near(item.WorldScale(), c.worldScale));
    // The item must be in exactly one place: either in the root list or among Holder's children.
    EXPECT_EQ(IsRoot(s, &item), !c.intoHolder);
    EXPECT_EQ(holder.ChildCount(), c.intoHolder ? 1 : 0);
}

// Into Holder keeping the world place: local x = (4 - 10) / 2 = -3, y = 4 / 2 = 2, and the scale
// halves to 0.5 to cancel Holder's 2. Keeping the local place instead: x = 10 + 4 * 2 = 18, y = 4
// * 2 = 8. Out to the root keeping the world place: x = 10 + 1 * 2 = 12, y = 1 * 2 = 2, and the
// item takes over the scale of 2. Keeping the local place: (1, 1, 0) is simply read as a world
// position.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReparentTest,
    ::testing::Values(
        ReparentCase{"IntoHolderKeepingWorld", true, true, {-3, 2, 0}, {0.5f, 0.5f, 1}, {4, 4, 0}, {1, 1, 1}},
        ReparentCase{"IntoHolderKeepingLocal", true, false, {4, 4, 0}, {1, 1, 1}, {18, 8, 0}, {2, 2, 1}},
        ReparentCase{"OutToRootKeepingWorld", false, true, {12, 2, 0}, {2, 2, 1}, {12, 2, 0}, {2, 2, 1}},
        ReparentCase{"OutToRootKeepingLocal", false, false, {1, 1, 0}, {1, 1, 1}, {1, 1, 0}, {1, 1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Activity and lookup

TEST_F(SceneObjectTest, ActiveInTreeNeedsEveryParentActive)
{
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& top = s.Create("Top");
    SceneObject& middle = s.Create("Middle", &top);
    SceneObject& leaf = s.Create("Leaf", &middle);

    // Switching a parent off leaves the flags of the objects below untouched. ActiveFlag is the
    // object's own setting, while ActiveInTree also depends on everything above it.
    top.SetActive(false);
    EXPECT_TRUE(leaf.ActiveFlag());
    EXPECT_FALSE(leaf.ActiveInTree());

    // Leaf is switched off while Top is already off, and must stay off when Top comes back. Middle
    // returns by itself, since its own flag was never cleared.
    leaf.SetActive(false);
    top.SetActive(true);
    EXPECT_TRUE(middle.ActiveInTree());
    EXPECT_FALSE(leaf.ActiveInTree());

    leaf.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInTree());

    // Joining an inactive parent counts just as much as a parent being switched off later, both
    // for an object moved in and for one created there.
    SceneObject& closed = s.Create("Closed");
    closed.SetActive(false);
    leaf.SetParent(&closed);
    EXPECT_FALSE(leaf.ActiveInTree());
    SceneObject& madeInside = s.Create("MadeInside", &closed);
    EXPECT_FALSE(madeInside.ActiveInTree());
}

TEST_F(SceneObjectTest, FindByNameSeesInactiveObjectsFindWithTagOnlyActiveOnes)
{
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& hidden = s.Create("Hidden");
    SceneObject& deep = s.Create("Deep", &hidden);
    // Both berries carry the same tag and differ in activity alone. This one has its own flag set
    // and is hidden by its parent, so a search that looked at the own flag only would wrongly
    // return it.
    deep.tag = "Berry";
    hidden.SetActive(false);
    SceneObject& shown = s.Create("Shown");
    SceneObject& visibleBerry = s.Create("VisibleBerry", &shown);
    visibleBerry.tag = "Berry";

    EXPECT_EQ(s.FindByName("Deep"), &deep);
    EXPECT_EQ(s.FindByName("Hidden"), &hidden);
    EXPECT_EQ(s.FindByName("Nobody"), nullptr);
    EXPECT_EQ(s.FindWithTag("Berry"), &visibleBerry);

    visibleBerry.SetActive(false);
    EXPECT_EQ(s.FindWithTag("Berry"), nullptr);
    // With the other berry still off, showing the parent is enough for the tag search to reach
    // Deep.
    hidden.SetActive(true);
    EXPECT_EQ(s.FindWithTag("Berry"), &deep);
}

// Destruction

TEST_F(SceneObjectTest, DestroyedObjectStaysUsableUntilTheEndOfTheFrame)
{
    // Filled in by the boot lambda, so these pointers may be used once Boot has returned.
    SceneObject* victim = nullptr;
    Probe* killer = nullptr;
    bool foundAfterDestroy = false;
    rt.Boot(
        [&](Scene& s)
        {
            victim = &s.Create("Victim");
            killer = &s.Create("Killer").Add<Probe>(journal);
        });
    killer->On("frame",
               [&]
               {
                   // The hook takes itself off so that it acts in one frame only. Victim must not
                   // be handed to Destroy again once it is gone.
                   killer->On("frame", nullptr);
                   killer->GetScene().Destroy(*victim);
                   // Read straight after Destroy, in the same frame, and kept in a flag because
                   // victim no longer points to an object after the frame.
                   foundAfterDestroy =
                       killer->GetScene().FindByName("Victim") == victim && !victim->IsDestroyed();
               });
    rt.Frame();

    EXPECT_TRUE(foundAfterDestroy);
    EXPECT_EQ(rt.ActiveScene().FindByName("Victim"), nullptr);
    // The exact list is compared: the victim has left the roots and the killer is the one object
    // remaining.
    EXPECT_EQ(rt.ActiveScene().Roots(), std::vector<SceneObject*>{&killer->Object()});
}

TEST_F(SceneObjectTest, DestroyRemovesChildrenAndTellsEachLiveBehaviourOnce)
{
    SceneObject* shelf = nullptr;
    SceneObject* jar = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            shelf = &s.Create("Shelf");
            jar = &s.Create("Jar", shelf);
            jar->Add<Probe>(journal);
            s.Create("Lid", jar).Add<Probe>(journal);
            SceneObject& stored = s.Create("Stored", jar);
            stored.Add<Probe>(journal);
            // Switched off inside the builder although its probe is already attached. The journal
            // check at the end relies on this.
            stored.SetActive(false);
        });
    // Lets the lines for creation, activation and start be written, so that after the clear the
    // journal holds nothing but what the destruction causes.
    rt.Frame();
    journal->Clear();

    // The parent and the child in the same frame, and the child twice.
    rt.ActiveScene().Destroy(*jar->Child(0));
    // Jar is already reached through a child that is marked for destruction. Its child list stays
    // intact until the end of the frame, so Child(0) is still Lid in the next call.
    rt.ActiveScene().Destroy(*jar);
    rt.ActiveScene().Destroy(*jar->Child(0));
    // Destroy itself tells nobody. The behaviours hear of it when the frame carries the
    // destruction out.
    EXPECT_EQ(journal->EventsOf("Jar"), std::vector<std::string>{});
    rt.Frame();

    // One line each, although Lid was named twice and is also covered by its parent's destruction.
    EXPECT_EQ(journal->EventsOf("Jar"), std::vector<std::string>{"deactivated"});
    EXPECT_EQ(journal->EventsOf("Lid"), std::vector<std::string>{"deactivated"});
    EXPECT_EQ(journal->EventsOf("Stored"), std::vector<std::string>{}); // it was never live
    EXPECT_EQ(shelf->ChildCount(), 0);
    // A lookup by name also sees inactive objects, so null here means that the object is really
    // gone, Stored included.
    for (const char* name : {"Jar", "Lid", "Stored"})
        EXPECT_EQ(rt.ActiveScene().FindByName(name), nullptr) << name;

    journal->Clear();
    // Further frames must bring no late or repeated line from behaviours that no longer exist.
    rt.Frames(3);
    EXPECT_TRUE(journal->lines.empty());
}

// A behaviour that cleans up after itself when it goes away, by destroying
// its own object or a child, must not upset the destruction in progress (a
// fault here is a use after free, which the sanitizer build shows).
TEST_F(SceneObjectTest, DestroyCalledFromOnDeactivatedDuringDestructionIsHarmless)
{
    SceneObject* cauldron = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            cauldron = &s.Create("Cauldron");
            Probe& self = cauldron->Add<Probe>(journal);
            SceneObject& bubble = s.Create("Bubble", cauldron);
            Probe& child = bubble.Add<Probe>(journal);
            // While Cauldron is being taken down, its hook asks for the destruction of its child
            // and of itself, both of which are already going. The child's hook below does the same
            // for itself.
            self.On("deactivated",
                    [&self, &bubble]
                    {
                        self.GetScene().Destroy(bubble);
                        self.GetScene().Destroy(self.Object());
                    });
            child.On("deactivated", [&child] { child.GetScene().Destroy(child.Object()); });
        });
    rt.Frame();

    rt.ActiveScene().Destroy(*cauldron);
    rt.Frame();
    // The first frame carries out the destruction. The second would act on requests made by the
    // hooks during it, if they had been kept with pointers to objects that are gone.
    rt.Frame();

    EXPECT_EQ(journal->Count("Cauldron deactivated"), 1);
    EXPECT_EQ(journal->Count("Bubble deactivated"), 1);
    EXPECT_EQ(rt.ActiveScene().FindByName("Bubble"), nullptr);
    EXPECT_TRUE(rt.ActiveScene().Roots().empty());
}

TEST_F(SceneObjectTest, DelayedCallInTheFrameOfADestroyStillSeesTheObject)
{
    SceneObject* victim = nullptr;
    Probe* killer = nullptr;
    // Starts false, so a delayed call that never ran fails the test just like one that saw a
    // broken object.
    bool sawItWhole = false;
    rt.Boot(
        [&](Scene& s)
        {
            victim = &s.Create("Victim");
            victim->localPosition = {5, 0, 0};
            s.Create("Part", victim);
            killer = &s.Create("Killer").Add<Probe>(journal);
        });
    rt.Frame();
    // With a delay of zero the call is due in the next frame, the same one in which the hook below
    // destroys the victim. It reads both a field and a child, so an object already taken apart
    // would show.
    killer->Invoke([&] { sawItWhole = victim->localPosition.x == 5.0f && victim->Child(0)->name == "Part"; },
                   0.0f);
    killer->On("frame",
               [&]
               {
                   killer->On("frame", nullptr);
                   killer->GetScene().Destroy(*victim);
               });
    rt.Frame();

    EXPECT_TRUE(sawItWhole);
    EXPECT_EQ(rt.ActiveScene().FindByName("Victim"), nullptr);
}

// Templates

// Reads and writes references of every kind a behaviour can hold.
class Wiring : public Cloneable<Wiring, Behaviour>
{
public:
    const char* TypeName() const override { return "Wiring"; }
    // Hands each reference field to the visitor under its own name, lists included. A reference
    // added to the class needs a line here too, or the visitor cannot reach it.
    void VisitFields(FieldVisitor& v) override
    {
        Visit(v, "inner", inner);
        Visit(v, "innerLabel", innerLabel);
        Visit(v, "outer", outer);
        Visit(v, "outerLabel", outerLabel);
        Visit(v, "objects", objects);
        Visit(v, "labels", labels);
    }

    // The inner pair is meant for something inside the copied tree and the outer pair for
    // something beside it; the lists mix both.
    SceneObject* inner = nullptr;
    Label* innerLabel = nullptr;
    SceneObject* outer = nullptr;
    Label* outerLabel = nullptr;
    std::vector<SceneObject*> objects;
    std::vector<Label*> labels;
};

// Adds a template and the pointers to its parts to the scene fixture. Each test calls BuildBerry
// from its boot lambda.
class TemplateTest : public SceneObjectTest
{
protected:
    // A berry template with a picture, a body, a trigger, a probe, a wiring
    // behaviour and two children (a leaf with a label, and a hidden glow).
    void BuildBerry(Scene& s)
    {
        // An ordinary object beside the template. References to it must come through a copy
        // unchanged.
        outside = &s.Create("Basket");
        outsideLabel = &outside->Add<Label>("basket", 20.0f, Vec2{100, 40});

        berry = &s.CreateTemplate("Berry");
        berry->tag = "Pickup";
        // Differs from the places the tests copy to, so it shows whether a copy took the given
        // position or the template's own.
        berry->localPosition = {1, 2, 0};
        berry->localScale = {0.5f, 0.5f, 1};
        Image& image = berry->Add<Image>(Sprite{"berry"}, Vec2{1, 1});
        image.color = {1, 0, 0, 1};
        image.SetFillAmount(0.25f);
        // A body with some gravity, so that a template wrongly taking part in physics would sink
        // from its place.
        berry->Add<Body>().SetGravityScale(0.3f);
        Collider& trigger = berry->Add<Collider>(Collider::Circle(0.4f));
        trigger.isTrigger = true;
        berry->Add<Probe>(journal);

        // Created under a template, the leaf becomes part of it. Leaf is child 0 and Glow child 1,
        // an order that the tests rely on.
        leaf = &s.Create("Leaf", berry);
        leaf->localPosition = {0, 0.6f, 0};
        leafLabel = &leaf->Add<Label>("leaf", 12.0f, Vec2{50, 20});
        leaf->Add<Probe>(journal);
        SceneObject& glow = s.Create("Glow", berry);
        glow.SetActive(false);
        glow.Add<Probe>(journal);

        // Added after the children, because it needs the addresses of the leaf and its label.
        Wiring& w = berry->Add<Wiring>();
        w.inner = leaf;
        w.innerLabel = leafLabel;
        w.outer = outside;
        w.outerLabel = outsideLabel;
        // Four kinds of entry: a child of the template, an object outside it, the template itself,
        // and null.
        w.objects = {leaf, outside, berry, nullptr};
        w.labels = {leafLabel, outsideLabel};
    }

    // These do not own anything: the scene does. They are null until BuildBerry has run.
    SceneObject* berry = nullptr;
    SceneObject* leaf = nullptr;
    Label* leafLabel = nullptr;
    SceneObject* outside = nullptr;
    Label* outsideLabel = nullptr;
};

TEST_F(TemplateTest, TemplateGetsNoEventsNoPhysicsAndIsNotARoot)
{
    rt.Boot(
        [&](Scene& s)
        {
            BuildBerry(s);
            // A live trigger zone right where the template stands.
            SceneObject& zone = s.Create("Zone");
            zone.localPosition = berry->localPosition;
            // The box is centred on the template's position, so the template's circle of radius
            // 0.4 lies well inside it. If the template took part in physics, the zone would be
            // told of the overlap.
            zone.Add<Collider>(Collider::Box({4, 4})).isTrigger = true;
            zone.Add<Probe>(journal);
        });
    rt.RunFor(1.0f);

    EXPECT_TRUE(journal->Of("Berry").empty());
    EXPECT_TRUE(journal->Of("Leaf").empty());
    // The complete list after one second: no trigger event between the zone and the template.
    EXPECT_EQ(journal->EventsOf("Zone"), (std::vector<std::string>{"created", "activated", "start"}));
    EXPECT_TRUE(Near(berry->localPosition, {1, 2, 0})); // it did not fall
    EXPECT_FALSE(IsRoot(rt.ActiveScene(), berry));
    EXPECT_TRUE(berry->IsTemplate());
    EXPECT_TRUE(leaf->IsTemplate());
    // The template is active and carries this tag, yet a tag search must pass over it.
    EXPECT_EQ(rt.ActiveScene().FindWithTag("Pickup"), nullptr);
}

TEST_F(TemplateTest, CopyAtAWorldPositionHasEveryComponentWithItsValues)
{
    Scene& s = rt.Boot([&](Scene& s) { BuildBerry(s); });

    // The given position replaces the template's (1, 2, 0), while its scale is kept.
    SceneObject& copy = s.Copy(*berry, {3, 4, 0});

    EXPECT_FALSE(copy.IsTemplate());
    EXPECT_TRUE(IsRoot(s, &copy));
    EXPECT_TRUE(Near(copy.WorldPosition(), {3, 4, 0}));
    EXPECT_TRUE(Near(copy.localScale, {0.5f, 0.5f, 1}));
    EXPECT_EQ(copy.name, "Berry");
    EXPECT_EQ(copy.tag, "Pickup");
    // ASSERT ends the test here if the component is missing, before the following lines
    // dereference it.
    ASSERT_NE(copy.Get<Image>(), nullptr);
    EXPECT_EQ(copy.Get<Image>()->sprite.name, "berry");
    EXPECT_EQ(copy.Get<Image>()->color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(copy.Get<Image>()->FillAmount(), 0.25f);
    ASSERT_NE(copy.Get<Body>(), nullptr);
    EXPECT_FLOAT_EQ(copy.Get<Body>()->GravityScale(), 0.3f);
    ASSERT_NE(copy.Get<Collider>(), nullptr);
    EXPECT_TRUE(copy.Get<Collider>()->isTrigger);
    EXPECT_FLOAT_EQ(copy.Get<Collider>()->radius, 0.4f);
    ASSERT_EQ(copy.ChildCount(), 2);
    EXPECT_EQ(copy.Child(0)->name, "Leaf");
    EXPECT_TRUE(Near(copy.Child(0)->localPosition, {0, 0.6f, 0}));
    EXPECT_EQ(copy.Child(0)->Get<Label>()->text, "leaf");
    EXPECT_FALSE(copy.Child(1)->ActiveFlag());
    // Template and copy carry the same tag; the search must return the copy.
    EXPECT_EQ(s.FindWithTag("Pickup"), &copy);

    // The copy is live at once; its hidden child is not.
    EXPECT_EQ(journal->EventsOf("Berry"), (std::vector<std::string>{"created", "activated"}));
    EXPECT_EQ(journal->EventsOf("Leaf"), (std::vector<std::string>{"created", "activated"}));
    EXPECT_TRUE(journal->Of("Glow").empty());
}

TEST_F(TemplateTest, CopyAsAChildKeepsTheTemplateLocalPosition)
{
    Scene& s = rt.Boot([&](Scene& s) { BuildBerry(s); });
    SceneObject& bush = s.Create("Bush");
    bush.localPosition = {10, 0, 0};
    bush.localScale = {2, 2, 1};
    s.Create("Branch", &bush);

    // This overload takes a parent and no position, so the template's local position now counts
    // from the bush.
    SceneObject& copy = s.Copy(*berry, bush);

    EXPECT_EQ(copy.Parent(), &bush);
    // Branch holds index 0, so the copy is appended behind it.
    EXPECT_EQ(copy.SiblingIndex(), 1);
    EXPECT_FALSE(IsRoot(s, &copy));
    EXPECT_TRUE(Near(copy.localPosition, {1, 2, 0}));
    // x = 10 + 1 * 2 = 12 and y = 0 + 2 * 2 = 4.
    EXPECT_TRUE(Near(copy.WorldPosition(), {12, 4, 0}));
}

TEST_F(TemplateTest, ChangingACopyLeavesTheTemplateAlone)
{
    Scene& s = rt.Boot([&](Scene& s) { BuildBerry(s); });
    SceneObject& copy = s.Copy(*berry, {0, 0, 0});

    copy.name = "Eaten";
    copy.localScale = {3, 3, 3};
    copy.Get<Image>()->color = {0, 0, 1, 1};
    copy.Get<Image>()->SetFillAmount(1.0f);
    copy.Get<Collider>()->radius = 2.0f;
    copy.Child(0)->Get<Label>()->text = "changed";
    copy.Child(0)->SetActive(false);
    // Removing a child of the copy takes effect at the end of a frame, hence the frames below. If
    // the two trees shared children, the template's count would drop as well.
    s.Destroy(*copy.Child(1));
    rt.Frames(3);

    EXPECT_EQ(berry->name, "Berry");
    EXPECT_TRUE(Near(berry->localScale, {0.5f, 0.5f, 1}));
    EXPECT_EQ(berry->Get<Image>()->color, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(berry->Get<Image>()->FillAmount(), 0.25f);
    EXPECT_FLOAT_EQ(berry->Get<Collider>()->radius, 0.4f);
    EXPECT_EQ(leafLabel->text, "leaf");
    EXPECT_TRUE(leaf->ActiveFlag());
    EXPECT_EQ(berry->ChildCount(), 2);
    EXPECT_TRUE(Near(berry->localPosition, {1, 2, 0}));
}

TEST_F(TemplateTest, ReferencesIntoTheTemplatePointIntoTheCopyAndOthersStay)
{
    Scene& s = rt.Boot([&](Scene& s) { BuildBerry(s); });

    SceneObject& copy = s.Copy(*berry, {0, 0, 0});

    const Wiring& w = *copy.Get<Wiring>();
    SceneObject* copiedLeaf = copy.Child(0);
    EXPECT_EQ(w.inner, copiedLeaf);
    EXPECT_EQ(w.innerLabel, copiedLeaf->Get<Label>());
    EXPECT_EQ(w.outer, outside);
    EXPECT_EQ(w.outerLabel, outsideLabel);
    // Entry by entry: the leaf becomes the copy's leaf, the basket stays, the template itself
    // becomes the copy, and null stays null. Order and length are unchanged.
    EXPECT_EQ(w.objects, (std::vector<SceneObject*>{copiedLeaf, outside, &copy, nullptr}));
    EXPECT_EQ(w.labels, (std::vector<Label*>{copiedLeaf->Get<Label>(), outsideLabel}));

    // Rewiring must write to the copy's fields alone. If it changed the source, a second copy of
    // the template would start from wrong references.
    const Wiring& original = *berry->Get<Wiring>();
    EXPECT_EQ(original.inner, leaf);
    EXPECT_EQ(original.innerLabel, leafLabel);
    EXPECT_EQ(original.objects[2], berry);
}

TEST_F(TemplateTest, CopiesOfACopyAreWiredToThemselves)
{
    Scene& s = rt.Boot([&](Scene& s) { BuildBerry(s); });
    SceneObject& first = s.Copy(*berry, {0, 0, 0});

    // The source is now a copy whose references point at its own leaf. They have to be matched
    // against the tree being copied, not against the first template, or the second copy would
    // still point into the first.
    SceneObject& second = s.Copy(first, {1, 0, 0});

    EXPECT_EQ(second.Get<Wiring>()->inner, second.Child(0));
    EXPECT_EQ(first.Get<Wiring>()->inner, first.Child(0));
}

// Copying an object that has been running must not carry over that it has
// already been created and started: the copy is new.
TEST_F(TemplateTest, CopyOfALiveObjectGetsItsOwnCreatedAndStart)
{
    SceneObject* lantern = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            lantern = &s.Create("Lantern");
            lantern->Add<Probe>(journal);
        });
    rt.Frame();
    journal->Clear();

    SceneObject& copy = rt.ActiveScene().Copy(*lantern, {2, 0, 0});
    // The copy still has the source's name, so its lines read Lantern. The lines stand alone
    // because the journal was cleared after the source's own creation and start.
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"Lantern created", "Lantern activated"}));
    // Renamed before the frame, so that the copy's start line can be told from anything the
    // original writes.
    copy.name = "Copy";
    rt.Frame();

    EXPECT_EQ(journal->EventsOf("Copy"), std::vector<std::string>{"start"});
    EXPECT_EQ(journal->Of("Copy").front(), "start");
}

} // namespace
} // namespace moonbrew
