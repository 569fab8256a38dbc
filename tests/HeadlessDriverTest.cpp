/*
 * Feeds short text scripts to a HeadlessDriver and checks what comes back: the exit code, the two
 * output streams, and the effect on the clock, the scene, the preferences and the click counts.
 * DriverHarness registers two small scenes and boots the menu; RunScript then builds a new driver
 * over the same runtime on each call. Frames, preferences, the journal and the clicks therefore
 * carry over from one script to the next within a test, which is why tests that loop over scripts
 * compare frame differences or clear the clicks first.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Camera.h"
#include "platform/HeadlessDriver.h"
#include "platform/PreferenceStore.h"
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

// Draws a number when it starts, so that a dump shows the seed at work.
class Brewer : public Cloneable<Brewer, Behaviour>
{
public:
    const char* TypeName() const override { return "Brewer"; }
    void VisitFields(FieldVisitor& v) override
    {
        Visit(v, "draw", draw);
        Visit(v, "label", label);
    }
    // The draw waits for the start rather than the construction, so it depends on the runtime's
    // seeded source and on the scene having run.
    void OnStart() override { draw = Rand().Range(0, 1000000); }

    // Stays at -1, below the range that OnStart asks for, until the start has run; a dump showing
    // -1 means the brewer never started.
    int draw = -1;
    // Points at a component of the child object "Note" in the same scene; the brewer does not own
    // it.
    Label* label = nullptr;
};

// What one script left behind: the driver's return value and the full text of both streams, kept
// apart so that tests can demand an empty one.
struct DriverRun
{
    int exit;
    std::string out;
    std::string err;
};

// Scene 0, the menu: buttons on a canvas (one covered, one hidden, one
// locked, one with spaces in its name, one covered until the scene starts), a draggable item, a back button
// for escape, and a cat in the world under the main camera. Scene 1, the lab: a brewer and a falling stone.
// The menu is running when a script starts.
class DriverHarness
{
public:
    // Both builders must be registered before Boot asks for scene 0. Booting in the constructor's
    // body also means that journal and clicks, declared after rt, already exist when BuildMenu
    // uses them.
    explicit DriverHarness(std::uint64_t seed = 1) : rt(seed)
    {
        rt.Register(0, [this](Scene& s) { BuildMenu(s); });
        rt.Register(
            1,
            [](Scene& s)
            {
                SceneObject& cauldron = s.Create("Cauldron");
                Brewer& brewer = cauldron.Add<Brewer>();
                brewer.label = &s.Create("Note", &cauldron).Add<Label>("bubbling", 20.0f, Vec2{200, 40});
                SceneObject& stone = s.Create("Stone");
                stone.localPosition = {0, 4, 0};
                stone.Add<Body>();
                stone.Add<Collider>(Collider::Circle(0.3f));
            });
        rt.Boot(0);
    }

    // Order of creation matters on the canvas: an image created later lies in front of its earlier
    // siblings and takes the pointer from them. Moving the curtain or the veil above its button
    // would break the tests on covered controls.
    void BuildMenu(Scene& s)
    {
        SceneObject& eye = s.Create("Main Camera");
        eye.localPosition = {0, 0, -10};
        s.SetMainCamera(&eye.Add<Camera>());
        SceneObject& cat = s.Create("Cat");
        cat.localPosition = {2, 1, 0};
        // The collider gives the pointer something to hit in the world, and the probe writes what
        // reaches the cat into the journal.
        cat.Add<Collider>(Collider::Box({1, 1}));
        cat.Add<Probe>(journal);

        SceneObject& canvas = s.Create("Canvas");
        canvas.Add<Canvas>();
        AddButton(s, canvas, "Start", {640, 360});
        AddButton(s, canvas, "Covered", {200, 100});
        AddButton(s, canvas, "Hidden", {400, 100}).SetActive(false);
        AddButton(s, canvas, "Locked", {600, 100}).Get<Button>()->interactable = false;
        AddButton(s, canvas, "Big Button", {800, 100});
        // The escape key presses this control. The menu sets no pauseControls, so the pause key
        // ends up here as well.
        s.backControl = &AddButton(s, canvas, "Back", {1200, 40});
        SceneObject& curtain = s.Create("Curtain", &canvas);
        curtain.localPosition = {200, 100, 0};
        // At 150 by 150 on the same spot, the curtain hides the whole 120 by 60 button, so no
        // point of "Covered" can be hit.
        curtain.Add<Image>(Sprite{}, Vec2{150, 150});
        // A veil over "Unveiled" that the scene takes away as it starts.
        AddButton(s, canvas, "Unveiled", {1000, 100});
        SceneObject& veil = s.Create("Veil", &canvas);
        veil.localPosition = {1000, 100, 0};
        veil.Add<Image>(Sprite{}, Vec2{150, 150});
        s.Create("Stagehand").Add<Probe>(journal).On("start", [&veil] { veil.SetActive(false); });

        SceneObject& slot = s.Create("Slot", &canvas);
        slot.localPosition = {900, 600, 0};
        slot.Add<Image>(Sprite{}, Vec2{100, 100});
        // Created after the slot, so once dropped there it lies in front and can be picked up
        // again by the slot's coordinates.
        SceneObject& item = s.Create("Item", &canvas);
        item.localPosition = {300, 600, 0};
        item.Add<Image>(Sprite{}, Vec2{80, 80});
        Probe& drag = item.Add<Probe>(journal);
        // The item follows the pointer on each drag event, so its position after a script shows
        // the last point the pointer was moved to. The captured references name objects of the
        // scene, not locals of this function, and so outlive the call.
        drag.On("drag",
                [&item, &drag]
                {
                    const Vec2 p = drag.PlayerInput().PointerPosition();
                    item.localPosition = {p.x, p.y, 0};
                });
    }

    SceneObject& AddButton(Scene& s, SceneObject& canvas, const std::string& name, Vec2 at)
    {
        SceneObject& o = s.Create(name, &canvas);
        o.localPosition = {at.x, at.y, 0};
        o.Add<Image>(Sprite{}, Vec2{120, 60});
        // The name is captured by value because the parameter may refer to a temporary that is
        // gone by the time of a click. A button gets an entry in clicks only when first clicked,
        // which lets tests compare the whole map and so prove that nothing else was clicked.
        o.Add<Button>().AddClick([this, name] { ++clicks[name]; });
        return o;
    }

    // Runs the script to its end or its first bad line. The driver and streams are new each time,
    // so the returned text belongs to this script alone, while the runtime goes on from where the
    // last script left it.
    DriverRun RunScript(const std::string& script)
    {
        std::ostringstream out;
        std::ostringstream err;
        std::istringstream in(script);
        HeadlessDriver driver(*rt.runtime, out, err);
        // The second argument is the name that error messages put before the line number, as in
        // "script:3: ".
        const int exit = driver.Run(in, "script");
        return {exit, out.str(), err.str()};
    }

    long long Frames() const { return rt.runtime->GetClock().FrameCount(); }
    PreferenceStore& Prefs() { return *rt.prefs; }

    TestRuntime rt;
    // Shared with the probes, so that entries from different objects land in one list in the order
    // they happen.
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    std::map<std::string, int> clicks;
};

// A new fixture is built for each test, so each one begins with the menu booted from seed 1, at
// frame 0 and with no clicks.
class HeadlessDriverTest : public ::testing::Test, public DriverHarness
{
};

// Commands

TEST_F(HeadlessDriverTest, FramesAndSecondsRunTheClockAtASixtiethOfASecond)
{
    // Seconds become frames at 60 to the second: 0.5 gives 30 and 2 gives 120, while 0.01 is 0.6
    // of a frame and still runs one. A count may be written with an exponent as long as its value
    // is whole, so 1e2 is 100.
    const struct
    {
        const char* command;
        long long frames;
    } cases[] = {{"frames 10", 10}, {"frames 0", 0},    {"seconds 0.5", 30}, {"seconds 0.01", 1},
                 {"seconds 0", 0},  {"seconds 2", 120}, {"frames 1e2", 100}};
    for (const auto& c : cases)
    {
        // The cases share one clock, so each is measured from where the one before it stopped.
        const long long before = Frames();
        const DriverRun run = RunScript(c.command);
        EXPECT_EQ(run.exit, 0) << c.command << ": " << run.err;
        EXPECT_EQ(Frames() - before, c.frames) << c.command;
    }
    // The cases add up to 10 + 0 + 30 + 1 + 0 + 120 + 100 = 261 frames, or 4.35 seconds.
    EXPECT_NEAR(rt.runtime->GetClock().Time(), 261.0 / 60.0, 1e-4);
}

TEST_F(HeadlessDriverTest, TapAndKeyPressThePointer)
{
    // A tap without coordinates lands on "Start", just as 640 360 does, and so do space and
    // return.
    const struct
    {
        const char* script;
        const char* clicked;
    } cases[] = {{"tap 640 360", "Start"}, {"tap", "Start"},        {"tap 800 100", "Big Button"},
                 {"key space", "Start"},   {"key return", "Start"}, {"key escape", "Back"},
                 {"key pause", "Back"}};
    for (const auto& c : cases)
    {
        // Without this, clicks from earlier cases would stay in the map and the comparison with a
        // single entry would fail.
        clicks.clear();
        const DriverRun run = RunScript(c.script);
        EXPECT_EQ(run.exit, 0) << c.script << ": " << run.err;
        EXPECT_EQ(clicks, (std::map<std::string, int>{{c.clicked, 1}})) << c.script;
    }
}

TEST_F(HeadlessDriverTest, PauseKeyPressesThePauseControlWhereTheSceneHasOne)
{
    // Set on the running scene, after boot. Escape must go on using backControl; only the pause
    // key changes its target.
    rt.runtime->ActiveScene()->pauseControls = {rt.runtime->ActiveScene()->FindByName("Big Button")};
    for (const auto& [script, clicked] :
         {std::pair{"key pause", "Big Button"}, std::pair{"key escape", "Back"}})
    {
        clicks.clear();
        const DriverRun run = RunScript(script);
        EXPECT_EQ(run.exit, 0) << script << ": " << run.err;
        EXPECT_EQ(clicks, (std::map<std::string, int>{{clicked, 1}})) << script;
    }
}

TEST_F(HeadlessDriverTest, LoseFocusTellsTheSceneAtOnce)
{
    const DriverRun run = RunScript("frames 1\nlose-focus\n");
    EXPECT_EQ(run.exit, 0) << run.err;
    // The probe has the event although no frame follows the command: lose-focus reaches the scene
    // directly instead of waiting for the next frame.
    EXPECT_NE(std::find(journal->lines.begin(), journal->lines.end(), "Cat focus-lost"),
              journal->lines.end());
    EXPECT_EQ(Frames(), 1) << "losing the focus runs no frame";
}

TEST_F(HeadlessDriverTest, PressClicksTheNamedControlThroughHitTesting)
{
    // The rest of the line is the name, so "Big Button" needs no quotes.
    const DriverRun run = RunScript("press Start\npress Big Button\n");

    EXPECT_EQ(run.exit, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Start", 1}, {"Big Button", 1}}));
}

// A control that exists but cannot react is no script error: the run goes on to exit 0 and the
// reason goes to the error stream. A name that no object has is different and ends the run with 2.
TEST_F(HeadlessDriverTest, PressOnAControlThatCannotReactSaysSoAndNothingHappens)
{
    const struct
    {
        const char* name;
        const char* says;
    } cases[] = {{"Covered", "covered by 'Curtain'"}, {"Hidden", "inactive"}, {"Locked", "not interactable"}};
    for (const auto& c : cases)
    {
        const DriverRun run = RunScript(std::string("press ") + c.name);
        EXPECT_EQ(run.exit, 0) << c.name;
        EXPECT_NE(run.err.find(c.name), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    EXPECT_TRUE(clicks.empty());
}

// The scene's starts run at the beginning of its first frame, before the
// frame handles the press: what they take away covers nothing by then.
TEST_F(HeadlessDriverTest, APressInTheFirstFrameIsJudgedAsTheFrameHandlesIt)
{
    // The veil still covers "Unveiled" when this line is read, so a check made before the frame
    // would wrongly report it. The curtain stays, so the second press does get its note.
    const DriverRun run = RunScript("press Unveiled\npress Covered\n");

    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(clicks, (std::map<std::string, int>{{"Unveiled", 1}}));
    EXPECT_EQ(run.err.find("Unveiled"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("press Covered: covered by 'Curtain'"), std::string::npos) << run.err;
}

// Another finger (the autopilot's) lets go in the press's own frame: the
// press ends without a click, and the driver says so.
TEST_F(HeadlessDriverTest, APressLetGoByAnotherPointerEventOfItsFrameIsNoted)
{
    // The driver is made by hand here because the frame hook has to be set before Run.
    std::ostringstream out;
    std::ostringstream err;
    HeadlessDriver driver(*rt.runtime, out, err);
    driver.SetFrameHook(
        [this] {
            // The release is at (10, 700), far from "Start" at (640, 360), so the press that began
            // on the button ends off it.
            rt.runtime->PlayerInput().Queue({InputEvent::Kind::PointerUp, {10, 700}, {}});
        });
    std::istringstream script("press Start\n");
    EXPECT_EQ(driver.Run(script, "script"), 0);
    EXPECT_TRUE(clicks.empty());
    EXPECT_NE(err.str().find("press Start: let go elsewhere in the same frame"), std::string::npos)
        << err.str();
}

// A name stands for the object's place on the screen: "move Slot" brings the pointer, and the item
// with it, to (900, 600). The second script then finds the item there by coordinates alone, which
// shows that the first drop was kept.
TEST_F(HeadlessDriverTest, DownMoveAndUpDragByCoordinatesOrByName)
{
    SceneObject& item = *rt.ActiveScene().FindByName("Item");
    DriverRun run = RunScript("down Item\nmove 500 500\nmove Slot\nup\n");
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(Near(item.localPosition, {900, 600, 0}));

    run = RunScript("down 900 600\nmove 700 650\nup\n");
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_TRUE(Near(item.localPosition, {700, 650, 0}));
    EXPECT_EQ(journal->Count("Item press"), 2);
    EXPECT_EQ(journal->Count("Item release"), 2);
}

TEST_F(HeadlessDriverTest, DownAndMoveTakeANameWithSpacesOrAWorldObject)
{
    // The cat has no place on the canvas, so its name must be turned into a screen point through
    // the main camera before the pointer can hit its collider.
    const DriverRun run = RunScript("down Big Button\nup\ndown Cat\nup\n");

    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(clicks["Big Button"], 1);
    EXPECT_EQ(journal->Count("Cat press"), 1);
    EXPECT_EQ(journal->Count("Cat release"), 1);
}

TEST_F(HeadlessDriverTest, SetPrefStoresEachTypeAndDeletePrefsClears)
{
    // A string value is the rest of the line with its inner spaces kept. Quotes preserve spaces at
    // the ends and are not stored themselves; with no value at all, the key is still created.
    const DriverRun run = RunScript("set-pref coins int -42\n"
                                    "set-pref speed float 2.5\n"
                                    "set-pref name string Moon Witch of the   Woods\n"
                                    "set-pref quoted string \"  padded  \"\n"
                                    "set-pref empty string\n");
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(Prefs().GetInt("coins"), -42);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("speed"), 2.5f);
    EXPECT_EQ(Prefs().GetString("name"), "Moon Witch of the   Woods");
    EXPECT_EQ(Prefs().GetString("quoted"), "  padded  ");
    EXPECT_TRUE(Prefs().HasKey("empty"));

    EXPECT_EQ(RunScript("delete-prefs").exit, 0);
    EXPECT_TRUE(Prefs().Entries().empty());
}

TEST_F(HeadlessDriverTest, LoadRunsUntilTheSceneIsActive)
{
    // No frames command follows, so load itself must run the frames that bring the scene in,
    // including at least one of the new scene's own.
    const DriverRun run = RunScript("load 1\n");

    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(rt.ActiveScene().BuildIndex(), 1);
    EXPECT_GE(rt.runtime->SceneFrames(), 1);
    EXPECT_NE(rt.ActiveScene().FindByName("Cauldron"), nullptr);
}

TEST_F(HeadlessDriverTest, DumpsAreOneJsonLineEach)
{
    Prefs().SetInt("coins", 3);
    const DriverRun run = RunScript("frames 2\ndump-scene\ndump-scene Big Button\ndump-prefs\n");
    ASSERT_EQ(run.exit, 0) << run.err;

    std::istringstream lines(run.out);
    std::vector<nlohmann::json> dumps;
    // parse throws on text that is not JSON, so a stray line in the output fails the test here.
    for (std::string line; std::getline(lines, line);)
        dumps.push_back(nlohmann::json::parse(line));
    // Has to be an ASSERT, since the lines below index into the list.
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["scene"], 0);
    EXPECT_EQ(dumps[0]["frame"], 2);
    // A dump without a name lists the scene's root objects; one with a name lists just that
    // object, even if it is a child of the canvas.
    EXPECT_EQ(dumps[0]["objects"].size(), rt.ActiveScene().Roots().size());
    ASSERT_EQ(dumps[1]["objects"].size(), 1u);
    EXPECT_EQ(dumps[1]["objects"][0]["name"], "Big Button");
    EXPECT_EQ(dumps[1]["objects"][0]["button"]["interactable"], true);
    EXPECT_EQ(dumps[2]["coins"]["type"], "int");
    EXPECT_EQ(dumps[2]["coins"]["value"], 3);
}

TEST_F(HeadlessDriverTest, QuitEndsTheRunAndCommentsAndBlankLinesAreSkipped)
{
    // Nothing after quit is even parsed: the last line would otherwise end the run with 2. A "#"
    // starts a comment after a command as well as at the start of a line.
    const DriverRun run = RunScript("# warm up\n"
                                    "\n"
                                    "   \t\n"
                                    "frames 2   # two frames\n"
                                    "   # indented comment\n"
                                    "quit\n"
                                    "frames 50\n"
                                    "no such command\n");

    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_EQ(Frames(), 2);
}

// Bad lines

struct BadLine
{
    const char* line;
    // A fragment that the message must contain; the rest of the wording is free to change.
    const char* says;
};

TEST_F(HeadlessDriverTest, BadLineEndsTheRunWithExitTwoNamingTheLine)
{
    // Besides malformed lines, this covers numbers that parse but do not fit: 99999999999 is above
    // the 32-bit maximum of 2147483647, and 1e19 frames would not fit a signed 64-bit count
    // either.
    const BadLine cases[] = {
        {"fly away", "unknown command 'fly'"},
        {"frames -1", "not negative"},
        {"frames 1.5", "whole number"},
        {"frames ten", "number"},
        {"frames 3 4", "number"},
        {"seconds", "number"},
        {"tap 10", "tap [X Y]"},
        {"tap 1 2 3", "tap [X Y]"},
        {"key", "key NAME"},
        {"key space escape", "key NAME"},
        {"press", "press NAME"},
        {"press Nobody", "no object named 'Nobody'"},
        {"down", "down X Y or down NAME"},
        {"down Nobody", "no object named 'Nobody'"},
        {"move 100", "two coordinates"},
        {"move 1 2 3", "two coordinates"},
        {"move Item extra", "no object named 'Item extra'"},
        {"up 3 4", "no arguments"},
        {"set-pref coins", "set-pref KEY"},
        {"set-pref coins int 1.5", "32-bit integer"},
        {"set-pref coins int 99999999999", "32-bit integer"},
        {"set-pref coins int", "32-bit integer"},
        {"set-pref speed float fast", "not a number"},
        {"set-pref flag bool 1", "unknown type 'bool'"},
        {"load 9", "no scene has build index 9"},
        {"load one", "load N"},
        {"dump-scene Nobody", "no object named 'Nobody'"},
        {"dump-prefs now", "no arguments"},
        {"frames 1e19", "at most 100000000 frames"},
        {"seconds 1e300", "at most 100000000 frames"},
        {"key banana", "unknown key 'banana'"},
        {"quit now", "quit takes no arguments"},
        {"delete-prefs now", "delete-prefs takes no arguments"},
    };
    for (const BadLine& c : cases)
    {
        const long long before = Frames();
        // The bad line is the third, and the comment before it counts, hence "script:3: ". The
        // frame before it runs and the five after it do not, so the clock moves by exactly one.
        const DriverRun run = RunScript(std::string("frames 1\n# then\n") + c.line + "\nframes 5\n");
        EXPECT_EQ(run.exit, 2) << c.line;
        EXPECT_EQ(run.err.rfind("script:3: ", 0), 0u) << c.line << " -> " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.line << " -> " << run.err;
        EXPECT_NE(run.err.find(c.line), std::string::npos) << c.line << " -> " << run.err;
        EXPECT_EQ(Frames() - before, 1) << c.line;
        EXPECT_EQ(run.out, "");
    }
    // None of the rejected set-pref lines may leave a key behind, not even one whose key and type
    // were valid.
    EXPECT_TRUE(Prefs().Entries().empty());
}

TEST_F(HeadlessDriverTest, AScriptThatIsAFolderIsAnError)
{
    std::ostringstream out, err;
    HeadlessDriver driver(*rt.runtime, out, err);
    // Opening a folder can succeed on some platforms and then read as an empty script, so it needs
    // its own message. A path that does not exist gives 2 as well, and neither runs a frame.
    EXPECT_EQ(driver.RunFile(std::filesystem::temp_directory_path()), 2);
    EXPECT_NE(err.str().find("it is a folder"), std::string::npos) << err.str();
    EXPECT_EQ(driver.RunFile(std::filesystem::temp_directory_path() / "no-such-moonbrew-script"), 2);
    EXPECT_EQ(Frames(), 0);
}

// Output

TEST_F(HeadlessDriverTest, DumpPrefsEscapesBytesThatAreNotUtf8)
{
    // The explicit length counts five bytes: 1, 2, FF, C3 and the bracket. FF never occurs in
    // UTF-8, and C3 needs a continuation byte that the bracket is not, so both come out as visible
    // \x escapes. The valid pair C3 A9 below passes unchanged.
    Prefs().SetString("savedInventory", std::string("12\xFF\xC3(", 5));
    Prefs().SetString(std::string("k\x80", 2), "caf\xC3\xA9");
    const DriverRun run = RunScript("dump-prefs\n");
    ASSERT_EQ(run.exit, 0) << run.err;
    const nlohmann::json dump = nlohmann::json::parse(run.out);
    EXPECT_EQ(dump["savedInventory"]["value"], "12\\xFF\\xC3(");
    EXPECT_EQ(dump["k\\x80"]["value"], "caf\xC3\xA9");
}

TEST_F(HeadlessDriverTest, StandardOutputHoldsOnlyTheDumpLines)
{
    // The two presses that cannot react put their notes on the error stream; the three dump
    // commands alone account for the lines on the output.
    const DriverRun run = RunScript("press Covered\npress Hidden\nset-pref a int 1\ndump-prefs\n"
                                    "tap\nload 1\ndump-scene Cauldron\nseconds 1\ndump-scene\n");
    ASSERT_EQ(run.exit, 0) << run.err;
    EXPECT_FALSE(run.err.empty());

    std::istringstream lines(run.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    EXPECT_EQ(count, 3);
}

// Builds its own harnesses instead of using the fixture, because it needs three runtimes side by
// side with seeds of its own choice.
TEST(HeadlessDriverReplayTest, SameScriptAndSeedGiveByteIdenticalOutput)
{
    // The covered press puts a note on the error stream, so that comparison has text to work on.
    // The lab runs 45 frames before its dump, so the brewer has drawn by then.
    const char* const script = "seconds 1\npress Start\npress Covered\ndown Item\nmove Slot\nup\ndump-scene\n"
                               "load 1\nseconds 0.75\ndump-scene\ndump-prefs\n";
    DriverHarness first(7);
    DriverHarness second(7);
    DriverHarness otherSeed(8);

    const DriverRun a = first.RunScript(script);
    const DriverRun b = second.RunScript(script);
    const DriverRun c = otherSeed.RunScript(script);

    ASSERT_EQ(a.exit, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
    // The lab's brewer drew from the seeded source, so the seed shows.
    EXPECT_NE(a.out, c.out);
}

} // namespace
} // namespace moonbrew
