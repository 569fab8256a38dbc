/*
 * Plays the game from a text script, turning each line into queued input, preference writes, scene
 * loads, dumps or a number of fixed-length frames. Run strips comments and blanks and hands the
 * first word and the rest of the line to Execute, whose branches parse their own arguments and
 * refuse leftovers. Time moves only through RunFrames, so commands that give input run the frames
 * that handle it before the next line is read. A bad line throws Failure, which Run turns into a
 * message and exit code 2; a control that does not react only earns a note.
 */
#include "platform/HeadlessDriver.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>
#include <sstream>

#include "platform/Camera.h"
#include "platform/PreferenceStore.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/SceneDump.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

// At 60 frames a second this is ten seconds of play, after which Load gives up.
constexpr long long kLoadFrameLimit = 600;
// frames and seconds run at most this many frames (about 19 days of play), so
// that every count the script gives is one the loop can run.
constexpr double kMostFrames = 1e8;
// The keys a script may press, as the game reads them.
constexpr const char* kKeyNames[] = {"space", "return", "escape", "left", "right", "pause"};

// Carriage returns go too, so a script with CRLF line ends reads the same. Text of nothing but
// blanks becomes empty.
std::string Trim(std::string s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Takes what the earlier reads left, spaces inside included: after the command is read from "press
// Play Button" this gives "Play Button".
std::string Rest(std::istringstream& args)
{
    std::string rest;
    std::getline(args, rest);
    return Trim(rest);
}

// True when only blanks remain. It also holds when the last read already ran into the end, as
// reading a final number does.
bool AtEnd(std::istringstream& args)
{
    args >> std::ws;
    return args.eof();
}

} // namespace

HeadlessDriver::HeadlessDriver(Runtime& r, std::ostream& o, std::ostream& e) : runtime(r), out(o), err(e) {}

int HeadlessDriver::Run(std::istream& script, const std::string& scriptName)
{
    std::string line;
    int number = 0;
    while (!quit && std::getline(script, line))
    {
        ++number;
        // A # starts a comment wherever it stands, even between quotes, so no name or value in a
        // script can contain one.
        const auto hash = line.find('#');
        const std::string text = Trim(hash == std::string::npos ? line : line.substr(0, hash));
        if (text.empty())
            continue;
        std::istringstream args(text);
        std::string command;
        args >> command;
        try
        {
            Execute(command, args, text);
            // set-pref and delete-prefs write between frames: each line is a transaction of its own.
            runtime.Platform().prefs.Commit();
        }
        catch (const Failure& f)
        {
            // The first bad line ends the script; the lines after it are not run.
            err << scriptName << ":" << number << ": " << f.message << " (in '" << text << "')" << std::endl;
            return 2;
        }
        // The game itself can ask to quit during a command; the script then ends early with code
        // 0, as it does for the quit command.
        if (runtime.Platform().QuitRequested())
            break;
    }
    out.flush();
    return 0;
}

// A note goes to the error stream and leaves the script running and its exit code unchanged.
void HeadlessDriver::Note(const std::string& text)
{
    err << "moonbrew: driver: " << text << std::endl;
}

// The quit request is looked at before each frame, so a long count stops soon after the game asks
// to close, and no frame runs once it has.
void HeadlessDriver::RunFrames(long long count)
{
    for (long long i = 0; i < count && !runtime.Platform().QuitRequested(); ++i)
    {
        if (frameHook)
            frameHook();
        runtime.Frame(kFrame);
    }
}

// Each pointer event gets a frame of its own, so a press and its release are never handled in the
// same frame.
void HeadlessDriver::Pointer(int kind, float x, float y)
{
    runtime.PlayerInput().Queue({static_cast<InputEvent::Kind>(kind), {x, y}, {}});
    RunFrames(1);
}

// Returns false only when there are no arguments, which lets the caller word the usage message;
// other bad input throws. On true both coordinates are set.
bool HeadlessDriver::PointAt(std::istringstream& args, float& x, float& y)
{
    // Two coordinates, or a name that runs to the end of the line as for
    // press; either way nothing may be left over.
    const std::string text = Rest(args);
    if (text.empty())
        return false;
    std::istringstream words(text);
    std::string first;
    words >> first;
    std::istringstream number(first);
    // The whole first word must be a number: "3rd Cup" stops at the r and is looked up as a name,
    // while "3 Cups" is taken for coordinates and refused.
    if (number >> x && number.eof())
    {
        if (!(words >> y) || !AtEnd(words))
            throw Failure{"expected two coordinates"};
        return true;
    }
    const std::string& name = text;
    Scene* scene = runtime.ActiveScene();
    SceneObject* target = scene ? scene->FindByName(name) : nullptr;
    if (!target)
        throw Failure{"no object named '" + name + "'"};
    const Vec2 p = ScreenPointOf(*scene, *target);
    x = p.x;
    y = p.y;
    return true;
}

Vec2 HeadlessDriver::ScreenPointOf(const Scene& scene, const SceneObject& target)
{
    const auto point = scene.ScreenPointOf(target);
    if (!point)
        throw Failure{"'" + target.name + "' is a world object and the scene has no camera"};
    return *point;
}

// Presses and releases at the control's place on screen, in two frames. Several objects may share
// the name: the first active one is taken, and an inactive one serves only to tell "inactive" from
// "no such object".
void HeadlessDriver::Press(const std::string& name)
{
    Scene* scene = runtime.ActiveScene();
    if (!scene)
        throw Failure{"no scene is running"};
    SceneObject* any = nullptr;
    SceneObject* target = nullptr;
    for (SceneObject* o : scene->AllObjects())
    {
        if (o->name != name)
            continue;
        if (!any)
            any = o;
        if (o->ActiveInTree())
        {
            target = o;
            break;
        }
    }
    if (!any)
        throw Failure{"no object named '" + name + "'"};
    if (!target)
    {
        Note("press " + name + ": the control is inactive; nothing happens");
        // Two frames, as many as a real press takes, so the script's timing does not depend on
        // whether the control was active.
        RunFrames(2);
        return;
    }
    const Vec2 p = ScreenPointOf(*scene, *target);
    // The press is judged as the frame handles it, after the frame's starts:
    // in a scene's first frame they may still hide what covers the control
    // now (the panels a scene closes as it starts).
    const long long framesBefore = runtime.SceneFrames();
    Pointer(static_cast<int>(InputEvent::Kind::PointerDown), p.x, p.y);
    // If the frame replaced the scene, the pointers taken before it may no longer be valid, so
    // nothing is judged. The count must also have grown by exactly one, which rules out a press
    // for which no frame ran.
    if (runtime.ActiveScene() == scene && runtime.SceneFrames() == framesBefore + 1)
        JudgePress(name, *scene, *target);
    // The release reuses the point found before the press, so it lands in the same place even if
    // the control has moved meanwhile.
    Pointer(static_cast<int>(InputEvent::Kind::PointerUp), p.x, p.y);
}

// Writes at most one note, for the first reason that fits, and none when the press took hold. A
// hit on a child, such as the label on a button, counts as reaching the control.
void HeadlessDriver::JudgePress(const std::string& name, const Scene& scene, const SceneObject& target)
{
    // The target is only looked into when the press reached it: then it is
    // still there, as the hit is.
    const SceneObject* hit = scene.Pointer().LastPressHit();
    const SceneObject* held = scene.Pointer().PressTarget();
    if (!hit || !hit->IsDescendantOf(target))
        Note("press " + name + ": covered by " +
             (hit ? "'" + hit->name + "'" : std::string("nothing that takes a press")) +
             "; the control does not react");
    else if (const Button* b = target.Get<Button>(); b && !b->CanReact())
        Note("press " + name + ": the button is not interactable; nothing happens");
    else if (const Toggle* t = target.Get<Toggle>(); t && !t->CanReact())
        Note("press " + name + ": the toggle is not interactable; nothing happens");
    else if (!held || !(held->IsDescendantOf(target) || target.IsDescendantOf(*held)))
        // The frame's other pointer events (the autopilot's finger, say) let go of it.
        Note("press " + name + ": let go elsewhere in the same frame; the control does not react");
}

// Asks for the scene, then steps one frame at a time until it is in place. At least one of its
// frames must have run, so that its starts are done before the next command looks at it.
void HeadlessDriver::Load(int index)
{
    runtime.Loader().Load(index);
    for (long long i = 0; i < kLoadFrameLimit; ++i)
    {
        const Scene* scene = runtime.ActiveScene();
        if (scene && scene->BuildIndex() == index && runtime.SceneFrames() >= 1 &&
            runtime.Loader().ActiveSceneIndex() == index)
            return;
        RunFrames(1);
    }
    throw Failure{"scene " + std::to_string(index) + " did not become active"};
}

void HeadlessDriver::SetPref(std::istringstream& args)
{
    std::string key, type;
    if (!(args >> key >> type))
        throw Failure{"expected: set-pref KEY int|float|string VALUE"};
    std::string value = Rest(args);
    PreferenceStore& prefs = runtime.Platform().prefs;
    if (type == "string")
    {
        // One pair of quotes is taken off, which lets a value be empty or keep blanks at its ends.
        // The size check leaves a lone quote as it is.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        prefs.SetString(key, value);
        return;
    }
    std::istringstream v(value);
    if (type == "int")
    {
        // Read wider than it is stored, so that 2147483648 is read whole and then refused by the
        // range check.
        long long n;
        if (!(v >> n) || !AtEnd(v) || n < INT32_MIN || n > INT32_MAX)
            throw Failure{"'" + value + "' is not a 32-bit integer"};
        prefs.SetInt(key, static_cast<std::int32_t>(n));
    }
    else if (type == "float")
    {
        float f;
        // Leftover text is refused, so "1.5x" does not pass as 1.5.
        if (!(v >> f) || !AtEnd(v))
            throw Failure{"'" + value + "' is not a number"};
        prefs.SetFloat(key, f);
    }
    else
        throw Failure{"unknown type '" + type + "' (int, float or string)"};
}

void HeadlessDriver::NoArguments(const std::string& command, std::istringstream& args)
{
    if (!AtEnd(args))
        throw Failure{command + " takes no arguments"};
}

int HeadlessDriver::RunFile(const std::filesystem::path& file)
{
    std::error_code error;
    // Opening a folder as a stream can succeed on Linux and then yield no lines, which would pass
    // for an empty script and return 0.
    if (std::filesystem::is_directory(file, error))
    {
        err << "moonbrew: cannot read script '" << file.string() << "': it is a folder" << std::endl;
        return 2;
    }
    std::ifstream in(file);
    if (!in)
    {
        err << "moonbrew: cannot read script '" << file.string() << "'" << std::endl;
        return 2;
    }
    return Run(in, file.string());
}

void HeadlessDriver::Execute(const std::string& command, std::istringstream& args, const std::string&)
{
    if (command == "frames" || command == "seconds")
    {
        double amount;
        if (!(args >> amount) || !AtEnd(args) || amount < 0)
            throw Failure{"expected a number that is not negative"};
        if (command == "frames" && amount != std::floor(amount))
            throw Failure{"expected a whole number of frames"};
        // Seconds round up to whole frames: 0.5 gives 30, and 0.51 gives 30.6 and so 31. The small
        // subtraction keeps a product that lands a hair above a whole number from adding a frame.
        const double count = command == "frames" ? amount : std::ceil(amount * 60.0 - 1e-6);
        // Checked before the cast, since converting a double too large for long long is undefined.
        // Written as a negated comparison, it would refuse NaN as well.
        if (!(count <= kMostFrames))
            throw Failure{"at most " + std::to_string(static_cast<long long>(kMostFrames)) +
                          " frames at a time"};
        RunFrames(static_cast<long long>(count));
    }
    else if (command == "tap")
    {
        // Without arguments the tap lands in the middle of the canvas; one coordinate alone is an
        // error. Unlike press, it does not report what it hit.
        float x = Input::kCanvasSize.x / 2, y = Input::kCanvasSize.y / 2;
        if (!AtEnd(args) && (!(args >> x >> y) || !AtEnd(args)))
            throw Failure{"expected: tap [X Y]"};
        Pointer(static_cast<int>(InputEvent::Kind::PointerDown), x, y);
        Pointer(static_cast<int>(InputEvent::Kind::PointerUp), x, y);
    }
    else if (command == "key")
    {
        std::string name;
        if (!(args >> name) || !AtEnd(args))
            throw Failure{"expected: key NAME"};
        if (std::find(std::begin(kKeyNames), std::end(kKeyNames), name) == std::end(kKeyNames))
            throw Failure{"unknown key '" + name + "' (space, return, escape, left, right or pause)"};
        runtime.PlayerInput().Queue({InputEvent::Kind::Key, {}, name});
        RunFrames(1);
        // Space and return act as a press when the pointer is free, and Input queues the release
        // for the next frame. Running that frame here keeps the pointer from still being held when
        // the next command starts.
        if (runtime.PlayerInput().HasQueued())
            RunFrames(1);
    }
    else if (command == "press")
    {
        const std::string name = Rest(args);
        if (name.empty())
            throw Failure{"expected: press NAME"};
        Press(name);
    }
    else if (command == "down" || command == "move")
    {
        float x, y;
        if (!PointAt(args, x, y))
            throw Failure{"expected: " + command + " X Y or " + command + " NAME"};
        Pointer(static_cast<int>(command == "down" ? InputEvent::Kind::PointerDown
                                                   : InputEvent::Kind::PointerMove),
                x, y);
    }
    else if (command == "up")
    {
        NoArguments(command, args);
        // Releases where the pointer was last, so down on one object, move to another and up makes
        // a drag that ends on the second.
        const Vec2 p = runtime.PlayerInput().PointerPosition();
        Pointer(static_cast<int>(InputEvent::Kind::PointerUp), p.x, p.y);
    }
    else if (command == "lose-focus")
    {
        if (!AtEnd(args))
            throw Failure{"lose-focus takes no arguments"};
        // Takes effect at once, without running a frame.
        runtime.FocusLost();
    }
    else if (command == "set-pref")
        SetPref(args);
    else if (command == "delete-prefs")
    {
        NoArguments(command, args);
        runtime.Platform().prefs.DeleteAll();
    }
    else if (command == "load")
    {
        int index;
        if (!(args >> index) || !AtEnd(args))
            throw Failure{"expected: load N"};
        // An unknown index fails here at once instead of after the full wait in Load.
        if (!runtime.Loader().Has(index))
            throw Failure{"no scene has build index " + std::to_string(index)};
        Load(index);
    }
    else if (command == "dump-scene")
    {
        const std::string name = Rest(args);
        Scene* scene = runtime.ActiveScene();
        if (!scene)
            throw Failure{"no scene is running"};
        const SceneObject* only = nullptr;
        // The assignment inside the condition is meant: the lookup runs only when a name was
        // given, and otherwise the pointer stays null.
        if (!name.empty() && !(only = scene->FindByName(name)))
            throw Failure{"no object named '" + name + "'"};
        // A label's text may hold bytes that are not UTF-8; they become U+FFFD.
        out << DumpScene(*scene, runtime.GetClock().FrameCount(), runtime.GetClock().Time(), only)
                   .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << std::endl;
    }
    else if (command == "dump-prefs")
    {
        NoArguments(command, args);
        out << DumpPrefs(runtime.Platform().prefs).dump() << std::endl;
    }
    else if (command == "screenshot")
    {
        const std::string file = Rest(args);
        if (file.empty())
            throw Failure{"expected: screenshot FILE"};
        // This text is what the script sees when no drawing function was set; one that was set can
        // replace it with its own reason.
        std::string error = "this build cannot draw";
        if (!screenshot || !screenshot(file, error))
            throw Failure{"screenshot failed: " + error};
    }
    else if (command == "quit")
    {
        NoArguments(command, args);
        // Only sets the flag; Run still commits the preferences for this line and then stops
        // before reading another.
        quit = true;
    }
    else
        throw Failure{"unknown command '" + command + "'"};
}

} // namespace moonbrew
