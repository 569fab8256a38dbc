/*
 * Checks how screen elements and world colliders receive the pointer, and how layouts and stacks
 * arrange their children. Apart from the image fill test, a test boots a TestRuntime with a lambda
 * that builds the scene, then either hit-tests points directly or queues events and runs frames to
 * have them handled. Results are read from counters in handlers, from component state, or from a
 * Journal that Probe components share, where the order of lines matters. Objects belong to the
 * scene, so the pointers that tests and fixtures keep are set inside the boot lambda and used only
 * after it has run. Screen positions are element centres, with y growing downwards and (640, 360)
 * as the middle.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Camera.h"
#include "platform/Physics.h"
#include "platform/PointerRelay.h"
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
using Lines = std::vector<std::string>;
using Kind = InputEvent::Kind;

// The canvas has no parent, so its images are placed straight in screen coordinates. A canvas with
// a higher sortOrder lies over the others whatever the order of creation, which the tests use to
// put popups on top.
SceneObject& MakeCanvas(Scene& s, const std::string& name, int sortOrder = 0)
{
    SceneObject& canvas = s.Create(name);
    canvas.Add<Canvas>().sortOrder = sortOrder;
    return canvas;
}

// `at` is relative to the parent and marks the centre of the image, so (640, 360) with size 200 x
// 100 covers x 540 to 740 and y 310 to 410. The default sprite does not stop the image from taking
// the pointer. New children go last, above their earlier siblings.
SceneObject& MakeImage(Scene& s, SceneObject& parent, const std::string& name, Vec2 at, Vec2 size)
{
    SceneObject& o = s.Create(name, &parent);
    o.localPosition = {at.x, at.y, 0};
    o.Add<Image>(Sprite{}, size);
    return o;
}

// Keeps only the lines of `who` that are among `events`.
Lines Only(const Journal& journal, const std::string& who, const Lines& events)
{
    // Order and repeats are kept, so two drags give two entries. Lines are compared whole and
    // without the object's name, so "enter" matches but "Item enter" would not.
    Lines found;
    for (const std::string& line : journal.Of(who))
        if (std::find(events.begin(), events.end(), line) != events.end())
            found.push_back(line);
    return found;
}

// Image fill

TEST(ImageTest, FillAmountIsAlwaysKeptWithinZeroToOne)
{
    const float inf = std::numeric_limits<float>::infinity();
    // NaN needs its own row because it compares false with everything: a plain clamp such as
    // std::clamp hands it through unchanged, while here it has to end as 0. The infinities go to
    // the nearer end of the range.
    const struct
    {
        float set;
        float expected;
    } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f},
                 {1.7f, 1.0f},  {inf, 1.0f},  {-inf, 0.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases)
    {
        // A fresh image for each row keeps a rejected value from hiding behind the one set before
        // it.
        Image image;
        image.SetFillAmount(c.set);
        EXPECT_FLOAT_EQ(image.FillAmount(), c.expected) << "set to " << c.set;
    }
}

// Buttons

struct ButtonParts
{
    // References into the booted scene, which has to outlive them. Cases change the running scene
    // through these rather than while it is being built.
    Scene& scene;
    SceneObject& canvas;
    SceneObject& object;
    Button& button;
};

// One scenario for the button test: change the scene, play the gesture, count the clicks. Both
// callbacks may be null, and the test checks for that before it calls them.
struct ClickCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<void(ButtonParts&)> setUp;
    std::vector<std::pair<Kind, Vec2>> gesture; // one event a frame
    int expectedClicks;
    std::function<void(ButtonParts&)> whileHeld = nullptr; // after the first event
};

// GoogleTest finds this by the type's namespace and uses it in failure messages; without it the
// parameter would be shown as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* os)
{
    *os << c.name;
}

class ButtonClickTest : public ::testing::TestWithParam<ClickCase>
{
};

// The point lies on "Play" but left of its caption, which starts at x 670, so a tap here lands on
// the button's own image.
constexpr Vec2 kOver{640, 360};
constexpr Vec2 kAway{100, 100};

// The button "Play" stands at the centre, 200 x 100, with a caption child on
// its right half that also takes the pointer.
TEST_P(ButtonClickTest, ButtonClicksOnlyOnPressAndReleaseOverItWhenItCanReact)
{
    // The order is fixed: boot, change the scene, then send one event in each frame. With a press
    // and a release, the press is therefore fully handled before whileHeld runs and before the
    // release arrives.
    const ClickCase& c = GetParam();
    TestRuntime rt;
    int clicks = 0;
    SceneObject* canvas = nullptr;
    SceneObject* play = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            canvas = &MakeCanvas(s, "Canvas");
            play = &MakeImage(s, *canvas, "Play", kOver, {200, 100});
            play->Add<Button>().AddClick([&] { ++clicks; });
            // The caption sits at x 700 on screen and covers 670 to 730. It hides that part of the
            // button from the pointer, so a release there reaches the button only through its
            // child.
            MakeImage(s, *play, "Caption", {60, 0}, {60, 40});
        });
    ButtonParts parts{rt.ActiveScene(), *canvas, *play, *play->Get<Button>()};
    if (c.setUp)
        c.setUp(parts);

    for (size_t i = 0; i < c.gesture.size(); ++i)
    {
        rt.Queue(c.gesture[i].first, c.gesture[i].second);
        rt.Frame();
        // Runs once, between the frame of the press and the frame of the next event, so the button
        // is already held when the scene changes.
        if (i == 0 && c.whileHeld)
            c.whileHeld(parts);
    }
    // Two idle frames leave room for a click that comes late or twice, so it would still show in
    // the count.
    rt.Frames(2);

    EXPECT_EQ(clicks, c.expectedClicks);
    EXPECT_FALSE(parts.button.pressed);
}

// The plain tap shared by the cases that vary the scene instead of the gesture. It has to be
// defined ahead of the suite below, which copies it.
const std::vector<std::pair<Kind, Vec2>> kTapOver{{Kind::PointerDown, kOver}, {Kind::PointerUp, kOver}};

// In the first cases only the gesture differs; the later ones keep the same tap and change what
// can be reached. In "ReleaseOverItsOwnChild" the press at x 560 hits the button itself and the
// release at x 700 hits the caption, yet it counts as one click because the caption is inside the
// button.
INSTANTIATE_TEST_SUITE_P(
    Cases, ButtonClickTest,
    ::testing::Values(
        ClickCase{"PressAndReleaseOver", nullptr, kTapOver, 1},
        ClickCase{"ReleaseOverItsOwnChild",
                  nullptr,
                  {{Kind::PointerDown, {560, 360}}, {Kind::PointerUp, {700, 360}}},
                  1},
        ClickCase{"ReleaseElsewhere", nullptr, {{Kind::PointerDown, kOver}, {Kind::PointerUp, kAway}}, 0},
        ClickCase{
            "PressElsewhereReleaseOver", nullptr, {{Kind::PointerDown, kAway}, {Kind::PointerUp, kOver}}, 0},
        ClickCase{"DragOffAndBackBeforeRelease",
                  nullptr,
                  {{Kind::PointerDown, kOver},
                   {Kind::PointerMove, kAway},
                   {Kind::PointerMove, kOver},
                   {Kind::PointerUp, kOver}},
                  1},
        ClickCase{"NotInteractable", [](ButtonParts& p) { p.button.interactable = false; }, kTapOver, 0},
        ClickCase{"ButtonDisabled", [](ButtonParts& p) { p.button.SetEnabled(false); }, kTapOver, 0},
        ClickCase{"ObjectInactive", [](ButtonParts& p) { p.object.SetActive(false); }, kTapOver, 0},
        ClickCase{"CanvasInactive", [](ButtonParts& p) { p.canvas.SetActive(false); }, kTapOver, 0},
        ClickCase{"CoveredByALaterSibling",
                  [](ButtonParts& p) {
                      // The cover spans x 615 to 665 and y 335 to 385, so it takes the tap at
                      // (640, 360). It is a sibling and not a child of the button, so nothing is
                      // passed on to the button.
                      MakeImage(p.scene, p.canvas, "Cover", kOver, {50, 50});
                  },
                  kTapOver, 0},
        ClickCase{"CoveredByAHigherCanvas",
                  [](ButtonParts& p) {
                      // The popup's sort order of 1 beats the first canvas's 0, so the full-screen
                      // image takes the tap although it shares no parent with the button.
                      MakeImage(p.scene, MakeCanvas(p.scene, "Popup", 1), "Dim", kOver, {1280, 720});
                  },
                  kTapOver, 0},
        ClickCase{"EarlierSiblingLiesBeneath",
                  [](ButtonParts& p)
                  {
                      // Being created last, "Back" starts out above the button and would swallow
                      // the tap. Only setting the parent again, even to the same canvas, moves the
                      // button to the end of the child list.
                      MakeImage(p.scene, p.canvas, "Back", kOver, {1280, 720});
                      p.object.SetParent(&p.canvas); // now the last child, drawn over Back
                  },
                  kTapOver, 1},
        ClickCase{
            "CoverThatIgnoresThePointer",
            [](ButtonParts& p) {
                // Same place and size as the cover above, so the difference between no click and
                // one click comes from raycastTarget alone.
                MakeImage(p.scene, p.canvas, "Glow", kOver, {50, 50}).Get<Image>()->raycastTarget = false;
            },
            kTapOver, 1},
        ClickCase{"MadeNotInteractableWhileHeld", nullptr, kTapOver, 0,
                  [](ButtonParts& p)
                  {
                      // The press was accepted while the button could still react, so this shows
                      // that the state is looked at again on release.
                      p.button.interactable = false;
                  }},
        ClickCase{"DeactivatedWhileHeld", nullptr, kTapOver, 0,
                  [](ButtonParts& p)
                  {
                      p.object.SetActive(false);
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

// "Lower" covers x 490 to 790 and "Upper" x 650 to 750. The tap at x 700 is inside both and must
// count for "Upper" alone; the one at x 560 is inside "Lower" only and shows that it still works
// where nothing lies over it.
TEST(ButtonTest, TopmostOfTwoOverlappingButtonsTakesTheClick)
{
    TestRuntime rt;
    int lower = 0;
    int upper = 0;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& canvas = MakeCanvas(s, "Canvas");
            MakeImage(s, canvas, "Lower", kOver, {300, 300}).Add<Button>().AddClick([&] { ++lower; });
            MakeImage(s, canvas, "Upper", {700, 360}, {100, 100}).Add<Button>().AddClick([&] { ++upper; });
        });

    rt.Tap({700, 360});
    rt.Tap({560, 360});

    EXPECT_EQ(upper, 1);
    EXPECT_EQ(lower, 1);
}

// The flag is read between the two events, so each needs a frame of its own; with both in one
// frame the held state could not be seen from here.
TEST(ButtonTest, PressedFlagShowsWhileHeldAndOnlyWhenItCanReact)
{
    TestRuntime rt;
    Button* button = nullptr;
    rt.Boot(
        [&](Scene& s) {
            button = &MakeImage(s, MakeCanvas(s, "Canvas"), "Go", kOver, {100, 100}).Add<Button>();
        });

    rt.Queue(Kind::PointerDown, kOver);
    rt.Frame();
    EXPECT_TRUE(button->pressed);
    rt.Queue(Kind::PointerUp, kOver);
    rt.Frame();
    EXPECT_FALSE(button->pressed);

    button->interactable = false;
    rt.Queue(Kind::PointerDown, kOver);
    rt.Frame();
    EXPECT_FALSE(button->pressed);
}

// A held button looks pressed only while letting go would click it; it goes
// down again once the way back is clear, and then the release clicks.
struct LiftCase
{
    // One way for a held button to become unreachable, paired with the step that undoes it. Both
    // callbacks are required, as the test calls them without a check.
    const char* name;
    std::function<void(TestRuntime&, SceneObject& go)> takeAway;
    std::function<void(TestRuntime&, SceneObject& go)> giveBack;
};

void PrintTo(const LiftCase& c, std::ostream* os)
{
    *os << c.name;
}

class PressedLookTest : public ::testing::TestWithParam<LiftCase>
{
};

TEST_P(PressedLookTest, HeldButtonLosesItsPressedLookWhileItCannotBeReached)
{
    TestRuntime rt;
    int clicks = 0;
    SceneObject* go = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            go = &MakeImage(s, MakeCanvas(s, "Canvas"), "Go", kOver, {100, 100});
            go->Add<Button>().AddClick([&] { ++clicks; });
        });
    Button& button = *go->Get<Button>();

    rt.Queue(Kind::PointerDown, kOver);
    rt.Frame();
    // Stops here if the press did not take, since every later check is about a button that is
    // held.
    ASSERT_TRUE(button.pressed);
    GetParam().takeAway(rt, *go);
    // The look is worked out during a frame, so a change made by takeAway or giveBack is checked
    // only after one has run.
    rt.Frame();
    EXPECT_FALSE(button.pressed);
    GetParam().giveBack(rt, *go);
    rt.Frame();
    EXPECT_TRUE(button.pressed);
    rt.Queue(Kind::PointerUp, kOver);
    rt.Frame();
    EXPECT_FALSE(button.pressed);
    // Losing the pressed look does not cancel the hold: no second press is sent, yet the release
    // clicks once. The held cases of the click test are the other half, where the obstacle stays
    // and the count is 0.
    EXPECT_EQ(clicks, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Button, PressedLookTest,
    ::testing::Values(LiftCase{"PanelOpensOverIt",
                               [](TestRuntime& rt, SceneObject&) {
                                   // The shade is added to a running scene on a canvas of order 1,
                                   // so it covers the still pointer without any new event.
                                   // giveBack finds that canvas by its name, so the two names must
                                   // match.
                                   MakeImage(rt.ActiveScene(), MakeCanvas(rt.ActiveScene(), "Dim", 1),
                                             "Shade", kOver, {1280, 720});
                               },
                               [](TestRuntime& rt, SceneObject&)
                               {
                                   rt.ActiveScene().FindByName("Dim")->SetActive(false);
                               }},
                      LiftCase{"MadeNonInteractable",
                               [](TestRuntime&, SceneObject& go) { go.Get<Button>()->interactable = false; },
                               [](TestRuntime&, SceneObject& go)
                               {
                                   go.Get<Button>()->interactable = true;
                               }},
                      LiftCase{"Deactivated", [](TestRuntime&, SceneObject& go) { go.SetActive(false); },
                               [](TestRuntime&, SceneObject& go)
                               {
                                   go.SetActive(true);
                               }},
                      LiftCase{"DraggedOff",
                               [](TestRuntime& rt, SceneObject&) { rt.Queue(Kind::PointerMove, kAway); },
                               [](TestRuntime& rt, SceneObject&)
                               {
                                   // Only queues the move; the frame that the test runs after each
                                   // callback delivers it.
                                   rt.Queue(Kind::PointerMove, kOver);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Toggles

class ToggleTest : public ::testing::Test
{
protected:
    // Builds one toggle over the centre and records each value it reports. No initial value is
    // set, so the tests rely on a new toggle being on.
    void SetUp() override
    {
        rt.Boot(
            [&](Scene& s)
            {
                SceneObject& o = MakeImage(s, MakeCanvas(s, "Canvas"), "Music", kOver, {100, 100});
                toggle = &o.Add<Toggle>();
                toggle->onSprite = Sprite{"sound_on"};
                toggle->offSprite = Sprite{"sound_off"};
                toggle->AddValueChanged([&](bool on) { heard.push_back(on); });
                // The toggle shows its state through the image on the same object, so the tests
                // read the sprite name from here.
                image = o.Get<Image>();
            });
    }

    TestRuntime rt;
    Toggle* toggle = nullptr;
    Image* image = nullptr;
    std::vector<bool> heard;
};

// Starts from on, so the first tap reports false and the second true. The sprite is checked after
// each tap because it has to follow the value both ways.
TEST_F(ToggleTest, ClickFlipsItAndNotifiesTheNewValue)
{
    rt.Tap(kOver);
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(image->sprite.name, "sound_off");
    rt.Tap(kOver);

    EXPECT_TRUE(toggle->IsOn());
    EXPECT_EQ(image->sprite.name, "sound_on");
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST_F(ToggleTest, SettingItFromCodeNotifiesOnlyOnAChange)
{
    // The toggle is already on, so this changes nothing and must stay silent. Of the two calls
    // with false below, only the first is a change, which leaves a single entry.
    toggle->SetIsOn(true);
    EXPECT_TRUE(heard.empty());
    toggle->SetIsOn(false);
    toggle->SetIsOn(false);

    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_EQ(image->sprite.name, "sound_off");
}

TEST_F(ToggleTest, ToggleThatCannotReactIgnoresClicks)
{
    toggle->interactable = false;
    rt.Tap(kOver);
    // Interactable is restored before the component is disabled, so the second tap is blocked by
    // the disabled state alone and each reason is tested separately.
    toggle->interactable = true;
    toggle->SetEnabled(false);
    rt.Tap(kOver);

    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(heard.empty());
}

// Grid layout

TEST(GridLayoutTest, ActiveChildrenFillRowsFromTheTopLeftAroundTheObject)
{
    TestRuntime rt;
    SceneObject* grid = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& canvas = MakeCanvas(s, "Canvas");
            // The cells get no position of their own, so what is read below comes from the layout
            // alone.
            grid = &s.Create("Grid", &canvas);
            grid->localPosition = {640, 360, 0};
            GridLayout& layout = grid->Add<GridLayout>();
            layout.cellSize = {100, 50};
            layout.spacing = {10, 20};
            layout.columns = 2;
            for (int i = 0; i < 6; ++i)
                s.Create("Cell" + std::to_string(i), grid);
            // Inactive children take no cell: child 2 moves up into the second column of the first
            // row, and the child indices no longer match the cell numbers.
            grid->Child(1)->SetActive(false);
        });
    rt.Frame();

    // Five active cells in two columns: three rows, 210 wide and 190 tall.
    const struct
    {
        // The block is 2 * 100 + 10 = 210 wide and 3 * 50 + 2 * 20 = 190 tall, centred on the grid
        // object. The first centre is thus at -105 + 50 = -55 and -95 + 25 = -70, and each row
        // lies 50 + 20 = 70 further down. The fifth cell stays in the left column, as a short last
        // row is not centred.
        int child;
        Vec3 local;
    } expected[] = {
        {0, {-55, -70, 0}}, {2, {55, -70, 0}}, {3, {-55, 0, 0}}, {4, {55, 0, 0}}, {5, {-55, 70, 0}}};
    for (const auto& e : expected)
        EXPECT_TRUE(Near(grid->Child(e.child)->localPosition, e.local)) << "child " << e.child;
    // The grid stands at (640, 360), so the first cell ends up at 640 - 55 = 585 and 360 - 70 =
    // 290.
    EXPECT_TRUE(Near(grid->Child(0)->WorldPosition(), {585, 290, 0}));
}

TEST(GridLayoutTest, FewerChildrenThanColumnsAreCentredInOneRow)
{
    TestRuntime rt;
    SceneObject* grid = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            grid = &s.Create("Grid", &MakeCanvas(s, "Canvas"));
            GridLayout& layout = grid->Add<GridLayout>();
            layout.cellSize = {100, 100};
            layout.spacing = {10, 10};
            // The width follows the cells in use, not the column limit: two cells take 210, so
            // they lie at -55 and 55. Room for four would be 430 wide and would put the first at
            // -165.
            layout.columns = 4;
            s.Create("A", grid);
            s.Create("B", grid);
        });
    rt.Frame();

    EXPECT_TRUE(Near(grid->Child(0)->localPosition, {-55, 0, 0}));
    EXPECT_TRUE(Near(grid->Child(1)->localPosition, {55, 0, 0}));
}

// Hit-testing

TEST(HitTestTest, TopmostScreenElementIsFound)
{
    // The elements overlap on purpose. (100, 100) lies in both "Banner" and "Backdrop" and goes to
    // the canvas with the higher order. At the centre "Glow" is on top but ignores the pointer, so
    // the panel's child "Icon" is found. At (640, 200) the inactive "Gone" is passed over for the
    // panel, which reaches up to y 160.
    TestRuntime rt;
    Scene& s = rt.Boot(
        [](Scene& s)
        {
            // Created first but sorted over the other canvas.
            SceneObject& popup = MakeCanvas(s, "PopupCanvas", 1);
            MakeImage(s, popup, "Banner", {100, 100}, {100, 100});
            SceneObject& main = MakeCanvas(s, "MainCanvas", 0);
            MakeImage(s, main, "Backdrop", {100, 100}, {300, 300});
            SceneObject& panel = MakeImage(s, main, "Panel", kOver, {400, 400});
            MakeImage(s, panel, "Icon", {0, 0}, {100, 100});
            MakeImage(s, main, "Glow", kOver, {60, 60}).Get<Image>()->raycastTarget = false;
            MakeImage(s, main, "Gone", {640, 200}, {50, 50}).SetActive(false);
            s.Create("Text", &main)
                .Add<Label>("hello", 20.0f, Vec2{1280, 720}); // labels let the pointer through
        });

    const struct
    {
        Vec2 at;
        const char* expected;
    } cases[] = {{kOver, "Icon"},          {{800, 360}, "Panel"}, {{100, 100}, "Banner"},
                 {{200, 200}, "Backdrop"}, {{640, 200}, "Panel"}, {{1200, 700}, nullptr}};
    for (const auto& c : cases)
    {
        // A hit test returns null where nothing takes the pointer, as at (1200, 700), so the name
        // is read only after a check.
        const SceneObject* hit = s.HitTest(c.at);
        EXPECT_EQ(hit ? hit->name : "nothing", c.expected ? c.expected : "nothing")
            << c.at.x << ", " << c.at.y;
    }
}

// What a hit test learns of the screen elements holds only while they stay as
// they are.
TEST(HitTestTest, ScreenElementsChangedSinceTheLastHitTestAreHitAsTheyAreNow)
{
    TestRuntime rt;
    SceneObject* canvas = nullptr;
    SceneObject* plain = nullptr;
    Scene& s = rt.Boot(
        [&](Scene& s)
        {
            canvas = &MakeCanvas(s, "Canvas");
            plain = &s.Create("Plain", canvas);
            plain->localPosition = {200, 200, 0};
            MakeImage(s, *canvas, "Backdrop", {640, 360}, {1280, 720});
        });
    // This first hit test matters beyond its result: anything the scene remembers from it would be
    // out of date after the changes below. "Plain" has no image yet, so the backdrop is hit.
    ASSERT_EQ(s.HitTest({200, 200})->name, "Backdrop");

    // No frame runs between these changes and the hit tests, so a new element, a new component and
    // a new child order must each count at once.
    MakeImage(s, *canvas, "Sticker", {900, 500}, {100, 100});
    plain->Add<Image>(Sprite{}, Vec2{100, 100});
    plain->SetParent(canvas); // now the last child, over the backdrop
    EXPECT_EQ(s.HitTest({900, 500})->name, "Sticker");
    EXPECT_EQ(s.HitTest({200, 200})->name, "Plain");

    plain->Get<Image>()->SetEnabled(false);
    EXPECT_EQ(s.HitTest({200, 200})->name, "Backdrop");
}

class WorldHitTest : public ::testing::Test
{
protected:
    // Puts a camera at z -10 and three colliders before it. "Cat" stands alone at the origin,
    // while "Ghost" and "Far" both lie at x 3, at depths of 9 and 12 from the camera.
    void SetUp() override
    {
        rt.Boot(
            [&](Scene& s)
            {
                SceneObject& eye = s.Create("Camera");
                eye.localPosition = {0, 0, -10};
                camera = &eye.Add<Camera>();
                s.SetMainCamera(camera);
                cat = &s.Create("Cat");
                cat->Add<Collider>(Collider::Box({1, 1}));
                cat->Add<Probe>(journal);
                SceneObject& ghost = s.Create("Ghost");
                ghost.localPosition = {0, 0, -1}; // nearer the camera
                // The circle is shifted by 3 from its object, so a hit test has to use the
                // collider's offset and not just the object's position. It is also a trigger,
                // which must not keep it from being hit.
                ghost.Add<Collider>(Collider::Circle(0.5f, {3, 0})).isTrigger = true;
                SceneObject& far = s.Create("Far");
                far.localPosition = {3, 0, 2};
                far.Add<Collider>(Collider::Box({1, 1}));
            });
    }

    // Lets tests name points in world units and still feed screen positions to the runtime; the
    // depth from the camera is dropped. Needs the camera that SetUp creates.
    Vec2 ScreenOf(Vec3 world) const { return camera->WorldToScreen(world).XY(); }

    TestRuntime rt;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    Camera* camera = nullptr;
    SceneObject* cat = nullptr;
};

// The first frame of a scene has no physics step yet; a world object can be
// pressed all the same.
TEST_F(WorldHitTest, WorldColliderCanBePressedInTheSceneFirstFrame)
{
    // No time is run beforehand, unlike in the tests below, so this press falls in the very first
    // frame.
    rt.Queue(Kind::PointerDown, ScreenOf({0, 0, 0}));
    rt.Frame();

    EXPECT_EQ(journal->Count("Cat press"), 1);
}

TEST_F(WorldHitTest, WorldColliderIsHitWhereCodeHasJustMovedIt)
{
    // The time lets physics step with the cat at the origin. The move after it is followed by no
    // step, so an answer from the last step would still find the cat at its old place.
    rt.RunFor(0.2f);
    cat->localPosition = {-4, 2, 0};

    EXPECT_EQ(rt.ActiveScene().HitTest(ScreenOf({-4, 2, 0})), cat);
    EXPECT_EQ(rt.ActiveScene().HitTest(ScreenOf({0, 0, 0})), nullptr);
}

TEST_F(WorldHitTest, NearestOfOverlappingCollidersIsHitAndScreenElementsComeFirst)
{
    rt.RunFor(0.2f);
    EXPECT_EQ(rt.ActiveScene().HitTest(ScreenOf({3, 0, 0}))->name, "Ghost");

    SceneObject& canvas = MakeCanvas(rt.ActiveScene(), "Canvas");
    // "Hud" is placed over the cat's centre and reaches 25 pixels each way. The point (0.45, 0.45)
    // is still inside the cat's box but projects outside that square, so the world object is found
    // again there.
    MakeImage(rt.ActiveScene(), canvas, "Hud", ScreenOf({0, 0, 0}), {50, 50});
    EXPECT_EQ(rt.ActiveScene().HitTest(ScreenOf({0, 0, 0}))->name, "Hud");
    EXPECT_EQ(rt.ActiveScene().HitTest(ScreenOf({0.45f, 0.45f, 0}))->name, "Cat");
}

TEST_F(WorldHitTest, InactiveObjectColliderIsNotHit)
{
    rt.RunFor(0.2f);
    cat->SetActive(false);

    EXPECT_EQ(rt.ActiveScene().HitTest(ScreenOf({0, 0, 0})), nullptr);
}

// Pointer handlers

class PointerTest : public ::testing::Test
{
protected:
    // "Panel" covers x 700 to 1100 and y 160 to 560, with "Slot" in its middle from x 850 to 950.
    // "Item" lies apart at x 250 to 350 and is created last, so it is on top when a test moves it
    // over the slot. All probes write to one journal.
    void SetUp() override
    {
        rt.Boot(
            [&](Scene& s)
            {
                SceneObject& canvas = MakeCanvas(s, "Canvas");
                panel = &MakeImage(s, canvas, "Panel", {900, 360}, {400, 400});
                panel->Add<Probe>(journal);
                MakeImage(s, *panel, "Slot", {0, 0}, {100, 100}).Add<Probe>(journal);
                item = &MakeImage(s, canvas, "Item", {300, 360}, {100, 100});
                itemProbe = &item->Add<Probe>(journal);
            });
    }
    // Gives the event a frame of its own, so handlers have run and the journal is up to date on
    // return.
    void Step(Kind kind, Vec2 at)
    {
        rt.Queue(kind, at);
        rt.Frame();
    }

    TestRuntime rt;
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    SceneObject* panel = nullptr;
    SceneObject* item = nullptr;
    Probe* itemProbe = nullptr;
};

// The second move and the release happen at (100, 600), far off the item, and still go to it
// because it took the press. The last move comes after the release and must add no third drag.
TEST_F(PointerTest, PressDragAndReleaseGoToThePressedObjectWhereverThePointerIs)
{
    Step(Kind::PointerDown, {300, 360});
    Step(Kind::PointerMove, {320, 360});
    Step(Kind::PointerMove, {100, 600});
    Step(Kind::PointerUp, {100, 600});
    Step(Kind::PointerMove, {300, 360}); // no button held: no drag

    EXPECT_EQ(Only(*journal, "Item", {"press", "drag", "release"}),
              (Lines{"press", "drag", "drag", "release"}));
    EXPECT_TRUE(Only(*journal, "Panel", {"press", "drag", "release"}).empty());
}

TEST_F(PointerTest, EnterAndLeaveFollowThePointerThroughEachSubtree)
{
    Step(Kind::PointerMove, {900, 360});  // over Slot, inside Panel
    // This point is outside "Slot" but inside "Panel", so only the slot hears a leave here; the
    // panel hears its own one step later.
    Step(Kind::PointerMove, {1000, 360}); // still inside Panel
    Step(Kind::PointerMove, {100, 100});  // out of both

    EXPECT_EQ(Only(*journal, "Slot", {"enter", "leave"}), (Lines{"enter", "leave"}));
    EXPECT_EQ(Only(*journal, "Panel", {"enter", "leave"}), (Lines{"enter", "leave"}));
    Lines hovering;
    // Reads the raw journal, because filtering by object would lose the order between the two.
    // Parents enter before their children and leave after them.
    for (const std::string& line : journal->lines)
        if (line.ends_with(" enter") || line.ends_with(" leave"))
            hovering.push_back(line);
    EXPECT_EQ(hovering, (Lines{"Panel enter", "Slot enter", "Slot leave", "Panel leave"}));
}

// A dragged item that follows the pointer is right under it, yet the slot
// beneath still hears the pointer come and go.
TEST_F(PointerTest, DraggedObjectDoesNotHideWhatLiesBeneathIt)
{
    // The item moves during its own drag handler, so after each move it covers the pointer and
    // would hide the slot from an ordinary hit test.
    itemProbe->On("drag",
                  [&]
                  {
                      const Vec2 p = itemProbe->PlayerInput().PointerPosition();
                      item->localPosition = {p.x, p.y, 0};
                  });
    rt.Frame();
    // Drops what the first frame wrote, so the counts below start from zero.
    journal->Clear();

    Step(Kind::PointerDown, {300, 360});
    Step(Kind::PointerMove, {900, 360});
    EXPECT_EQ(journal->Count("Slot enter"), 1);
    // The point (600, 100) is outside both slot and panel, so each hears one leave although the
    // item is still being dragged. Moving back must then give a second enter.
    Step(Kind::PointerMove, {600, 100});
    EXPECT_EQ(journal->Count("Slot leave"), 1);
    EXPECT_EQ(journal->Count("Panel leave"), 1);
    Step(Kind::PointerMove, {900, 360});

    EXPECT_TRUE(Near(item->localPosition, {900, 360, 0}));
    EXPECT_EQ(Only(*journal, "Slot", {"enter", "leave"}), (Lines{"enter", "leave", "enter"}));
}

// A handler told that the pointer came over it may change what lies under it:
// the press that brought the pointer there goes to what is there after that.
TEST_F(PointerTest, PressGoesToWhatIsUnderThePointerOnceTheHoverHandlersRan)
{
    itemProbe->On("enter", [&] { item->SetActive(false); });
    // Brings the pointer to the slot first. Moving the item there afterwards makes it the new
    // topmost element without any pointer move.
    Step(Kind::PointerDown, {900, 360});
    Step(Kind::PointerUp, {900, 360});
    journal->Clear();
    item->localPosition = {900, 360, 0}; // over the slot

    // One frame both finds the item under the pointer, whose enter handler deactivates it, and
    // handles the press. The target has to be looked up again after the handlers, or the inactive
    // item would get it.
    Step(Kind::PointerDown, {900, 360});

    EXPECT_EQ(journal->Count("Item press"), 0);
    EXPECT_EQ(journal->Count("Slot press"), 1);
}

// A down, a move and an up that the window delivers in one frame are a drag.
TEST_F(PointerTest, QuickFlickWithinOneFrameStillDrags)
{
    // All three events share one frame, so each must be handled in turn; keeping only the latest
    // pointer state would lose the drag.
    rt.Queue(Kind::PointerDown, {300, 360});
    rt.Queue(Kind::PointerMove, {500, 360});
    rt.Queue(Kind::PointerUp, {500, 360});
    rt.Frame();

    EXPECT_EQ(Only(*journal, "Item", {"press", "drag", "release"}), (Lines{"press", "drag", "release"}));
}

// A second press (another finger, a lost release) lets the first go before
// it presses anew: a held item is never left hanging, a held button does
// not click.
TEST_F(PointerTest, NewPressReleasesTheOldOneFirst)
{
    int clicks = 0;
    SceneObject& go = MakeImage(rt.ActiveScene(), *panel->Parent(), "Go", {640, 600}, {100, 100});
    go.Add<Button>().AddClick([&] { ++clicks; });

    // Three presses and one release: the second press lets go of the item and the third lets go of
    // the button. The button was held and reachable, yet a release forced by a new press gives no
    // click.
    Step(Kind::PointerDown, {300, 360});
    Step(Kind::PointerDown, {640, 600});
    EXPECT_TRUE(go.Get<Button>()->pressed);
    Step(Kind::PointerDown, {900, 360});
    Step(Kind::PointerUp, {900, 360});

    EXPECT_EQ(Only(*journal, "Item", {"press", "release"}), (Lines{"press", "release"}));
    EXPECT_FALSE(go.Get<Button>()->pressed);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Only(*journal, "Slot", {"press", "release"}), (Lines{"press", "release"}));
}

// Space and return tap the centre only while nothing is held.
TEST_F(PointerTest, KeyWhileThePointerIsHeldDoesNotPress)
{
    int clicks = 0;
    SceneObject& centre = MakeImage(rt.ActiveScene(), *panel->Parent(), "Centre", {640, 360}, {100, 100});
    centre.Add<Button>().AddClick([&] { ++clicks; });

    Step(Kind::PointerDown, {300, 360});
    // A key carries no position, and the tap it stands for goes to the centre, where the button
    // is. With the item held, it must neither click the button nor release the item.
    rt.runtime->PlayerInput().Queue({Kind::Key, {}, "space"});
    rt.Frames(2);
    EXPECT_TRUE(Only(*journal, "Item", {"release"}).empty());
    Step(Kind::PointerUp, {300, 360});
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(Only(*journal, "Item", {"press", "release"}), (Lines{"press", "release"}));

    // The same wait of two frames now yields a click, so the silence before was due to the held
    // pointer and not to too short a wait.
    rt.runtime->PlayerInput().Queue({Kind::Key, {}, "return"});
    rt.Frames(2);
    EXPECT_EQ(clicks, 1);
}

// Copies of a template with a button, a toggle and a pointer relay: each
// handler reaches the parts of the copy it fired in.
class Tally : public Cloneable<Tally, Behaviour>
{
public:
    // Counts what the handlers of one card do. The counters sit on the object itself, so each copy
    // has its own and a handler that reached the wrong copy would show up there.
    const char* TypeName() const override { return "Tally"; }
    int clicks = 0;
    int flips = 0;
    int presses = 0;
};

TEST(CopiedControlsTest, HandlersFollowTheirCopy)
{
    TestRuntime rt;
    SceneObject* canvas = nullptr;
    SceneObject* card = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            canvas = &MakeCanvas(s, "Canvas");
            card = &s.CreateTemplate("Card");
            card->Add<Image>(Sprite{}, Vec2{100, 100});
            card->Add<Tally>();
            // The handler takes the object it fired on as an argument. Capturing `card` instead
            // would send the clicks of every copy to the template's counters.
            card->Add<Button>().AddClick([](SceneObject& self) { ++self.Get<Tally>()->clicks; });
            card->Add<PointerRelay>().onPress.push_back([](SceneObject& self, const PointerEvent&)
                                                        { ++self.Get<Tally>()->presses; });
            SceneObject& flip = s.Create("Flip", card);
            flip.localPosition = {0, 100, 0};
            flip.Add<Image>(Sprite{}, Vec2{80, 80});
            // The toggle is on a child, so its handler goes up one level to find the counters of
            // the same copy.
            flip.Add<Toggle>().AddValueChanged([](SceneObject& self, bool)
                                               { ++self.Parent()->Get<Tally>()->flips; });
        });
    Scene& s = rt.ActiveScene();
    SceneObject& first = s.Copy(*card, *canvas);
    first.localPosition = {300, 300, 0};
    SceneObject& second = s.Copy(*card, *canvas);
    second.localPosition = {700, 300, 0};
    rt.Frame();

    // The second copy covers x 650 to 750 and y 250 to 350, and its toggle lies 100 lower. The
    // first tap adds a click and a press; the second adds only a flip, as the card behind does not
    // count a press taken by its child.
    rt.Tap({700, 300});
    rt.Tap({700, 400});

    const Tally& mine = *second.Get<Tally>();
    EXPECT_EQ(mine.clicks, 1);
    EXPECT_EQ(mine.presses, 1);
    EXPECT_EQ(mine.flips, 1);
    // Neither the template nor the other copy may have counted anything.
    for (const SceneObject* other : {card, &first})
    {
        const Tally& t = *other->Get<Tally>();
        EXPECT_EQ(t.clicks + t.presses + t.flips, 0) << other->name;
    }
}

// A stack of many items shows and offers only its top one; the frame does not
// visit the ones beneath.
TEST(StackTest, OnlyTheTopChildIsDrawnAndHit)
{
    TestRuntime rt;
    SceneObject* slot = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            SceneObject& canvas = MakeCanvas(s, "Canvas");
            slot = &s.Create("Slot", &canvas);
            slot->localPosition = {640, 360, 0};
            slot->Add<Stack>();
            for (int i = 0; i < 1000; ++i)
                MakeImage(s, *slot, "Item" + std::to_string(i), {0, 0}, {80, 80});
        });
    Scene& s = rt.ActiveScene();

    // The list runs from back to front, so the last entry is the topmost. The 999 items beneath
    // are missing from it altogether.
    const auto drawn = s.ScreenDrawOrder();
    EXPECT_EQ(drawn.size(), 3u); // the canvas, the slot and its top item
    EXPECT_EQ(drawn.back()->name, "Item999");
    EXPECT_EQ(s.HitTest({640, 360}), slot->Child(999));
    // Taking the top item off its slot uncovers the next one at once, without a frame between. The
    // item remains in the scene without a parent, so the total is still 1 canvas + 1 slot + 1000
    // items.
    slot->Child(999)->SetParent(nullptr);
    EXPECT_EQ(s.HitTest({640, 360}), slot->Child(998));
    EXPECT_EQ(s.AllObjects().size(), 1002u); // every item is still there
}

} // namespace
} // namespace moonbrew
