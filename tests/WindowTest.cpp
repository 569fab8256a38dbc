// The window: how SDL's events become the player's input and the window's
// own requests, and the loop itself on SDL's dummy video driver.

#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestRuntime.h"
#include "platform/Camera.h"
#include "platform/Ui.h"
#include "platform/Window.h"

namespace moonbrew
{
namespace
{

// The event's state field stays zero, so a press and a release differ by the event type alone. The
// default which of 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks one that SDL makes up from
// touches.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// The button mask in motion.state is left at zero, so whether the pointer is held has to come from
// the earlier button events, not from the motion itself.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// SDL reports touches as fractions of the window, so x and y run from 0 to 1 rather than in
// pixels. The default device of 1 differs from SDL_MOUSE_TOUCHID, which marks touches made up from
// a mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 1)
{
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Fills in the keycode but no scancode, so these tests cover keys chosen by meaning, not by place
// on the keyboard. With repeat set it is the event SDL sends while a key is held down.
SDL_Event KeyDown(SDL_Keycode key, bool repeat = false)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event ControllerButton(SDL_GameControllerButton button)
{
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = static_cast<Uint8>(button);
    e.cbutton.state = SDL_PRESSED;
    return e;
}

// The kind of window event travels in an 8-bit field inside the SDL_WINDOWEVENT envelope, hence
// the cast. The window ID stays zero.
SDL_Event WindowEvent(SDL_WindowEventID what)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(what);
    return e;
}

// What a pointer event should look like: its kind and its place on the canvas, after the window's
// scale and bars have been taken off.
struct Seen
{
    InputEvent::Kind kind;
    Vec2 at;
};

// Feeds events to a WindowEvents for a window of `size` and returns what the
// game's input received, pointer events and keys alike.
class Translation
{
public:
    explicit Translation(Vec2 size) : size(size) {}

    // Hands over the whole batch before any frame begins, then begins frames until the queue is
    // empty and joins their events in order. The result therefore doesn't depend on how Input
    // spreads a batch over frames.
    std::vector<InputEvent> Feed(const std::vector<SDL_Event>& sdl)
    {
        for (const SDL_Event& e : sdl)
            events.Handle(e, size, input);
        // Input turns space and return into a press at the centre; what the
        // window queued is read back before that.
        std::vector<InputEvent> queued;
        while (input.HasQueued())
        {
            const auto frame = input.BeginFrame();
            queued.insert(queued.end(), frame.begin(), frame.end());
        }
        return queued;
    }

    // Both objects outlive a single Feed, so a held pointer, the focus state and requests not yet
    // taken carry over to the next call. Tests that need a fresh start make a new Translation.
    WindowEvents events;
    Input input;
    // The window's size in pixels, not the canvas's, which the tests expect to be 1280 x 720
    // whatever the window measures.
    Vec2 size;
};

void ExpectPointers(const std::vector<InputEvent>& got, const std::vector<Seen>& expected)
{
    // A fatal check, because the loop below indexes both lists by the same i. It ends this helper
    // only; the calling test carries on.
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(got[i].kind, expected[i].kind);
        // Positions come out of a floating-point scale and offset, so they are compared with a
        // small tolerance.
        EXPECT_NEAR(got[i].position.x, expected[i].at.x, 1e-3f);
        EXPECT_NEAR(got[i].position.y, expected[i].at.y, 1e-3f);
    }
}

using Kind = InputEvent::Kind;

TEST(WindowEventsTest, LeftMouseIsThePointerInCanvasPixels)
{
    // At 720 px high the scale is 1, and (1920 - 1280) / 2 = 320 px is taken off x. The press at
    // 320 thus lands on canvas x 0, the move at 960 on 640 and the release at 1600 on 1280, the
    // right edge.
    Translation wide({1920, 720}); // bars of 320 px left and right
    ExpectPointers(
        wide.Feed({MouseButton(SDL_MOUSEBUTTONDOWN, 320, 0), MouseMotion(960, 360),
                   MouseButton(SDL_MOUSEBUTTONUP, 1600, 720)}),
        {{Kind::PointerDown, {0, 0}}, {Kind::PointerMove, {640, 360}}, {Kind::PointerUp, {1280, 720}}});
}

// SDL can report one touch twice, as a finger and as a mouse, and one click likewise. Taking the
// made-up copy as well would press twice, so both directions are checked here along with the right
// button.
TEST(WindowEventsTest, OtherButtonsAndMouseMadeUpFromTouchesAreIgnored)
{
    Translation window({1280, 720});
    EXPECT_TRUE(window
                    .Feed({MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
                           MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                           MouseMotion(20, 20, SDL_TOUCH_MOUSEID),
                           MouseButton(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                           Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)})
                    .empty());
}

TEST(WindowEventsTest, FirstFingerIsThePointerAndOthersAreIgnored)
{
    // Finger fractions are scaled to the window first and then lose the bar: 0.5 of 1440 is 720,
    // less 360 gives canvas y 360. The move to 0.25 gives 360 - 360 = 0, and the release at 0.75
    // gives 1080 - 360 = 720.
    Translation tall({1280, 1440}); // bars of 360 px above and below
    // Finger 8 lands while finger 7 is down, so its press, move and release all vanish. Once
    // finger 7 has lifted, the same finger 8 may become the pointer, which the last press shows.
    ExpectPointers(tall.Feed({Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 8, 0.1f, 0.1f),
                              Finger(SDL_FINGERMOTION, 8, 0.2f, 0.2f), Finger(SDL_FINGERUP, 8, 0.2f, 0.2f),
                              Finger(SDL_FINGERMOTION, 7, 0.0f, 0.25f), Finger(SDL_FINGERUP, 7, 1.0f, 0.75f),
                              Finger(SDL_FINGERDOWN, 8, 0.5f, 0.25f)}),
                   {{Kind::PointerDown, {640, 360}},
                    {Kind::PointerMove, {0, 0}},
                    {Kind::PointerUp, {1280, 720}},
                    {Kind::PointerDown, {640, 0}}});
}

TEST(WindowEventsTest, GameKeysBecomeKeyEvents)
{
    struct Case
    {
        SDL_Keycode key;
        const char* name;
    };
    const Case cases[] = {{SDLK_ESCAPE, "escape"}, {SDLK_AC_BACK, "escape"}, {SDLK_F3, "f3"},
                          {SDLK_F11, "f11"},       {SDLK_F12, "f12"},        {SDLK_LEFT, "left"},
                          {SDLK_RIGHT, "right"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Translation window({1280, 720});
        // The second event is the same key marked as a repeat and must add nothing to the list.
        const auto got = window.Feed({KeyDown(c.key), KeyDown(c.key, true)});
        ASSERT_EQ(got.size(), 1u) << "a held key counts once";
        EXPECT_EQ(got[0].kind, Kind::Key);
        EXPECT_EQ(got[0].key, c.name);
    }
    // These keys act as a tap, not as a named key, so the loop goes round Feed: it hands over one
    // event, begins exactly one frame and reads that frame's press.
    for (const SDL_Keycode key : {SDLK_SPACE, SDLK_RETURN, SDLK_KP_ENTER})
    {
        Translation window({1280, 720});
        window.events.Handle(KeyDown(key), window.size, window.input);
        window.input.BeginFrame();
        EXPECT_TRUE(window.input.PrimaryPressedThisFrame()) << SDL_GetKeyName(key);
    }
    Translation window({1280, 720});
    // Keys the game has no use for leave no event at all. The up arrow is among them, although
    // left and right are passed on.
    EXPECT_TRUE(window.Feed({KeyDown(SDLK_a), KeyDown(SDLK_UP)}).empty());
}

// Each Take call hands over its request and clears it, so a second call right after the first
// answers false. The checks in between show that the three requests are kept apart: F11 doesn't
// raise the overlay, nor F3 a screenshot.
TEST(WindowEventsTest, FunctionKeysAskForFullscreenAndTheOverlayOnce)
{
    Translation window({1280, 720});
    window.Feed({KeyDown(SDLK_F11)});
    EXPECT_TRUE(window.events.TakeFullscreenToggle());
    EXPECT_FALSE(window.events.TakeFullscreenToggle());
    EXPECT_FALSE(window.events.TakeOverlayToggle());
    window.Feed({KeyDown(SDLK_F3)});
    EXPECT_TRUE(window.events.TakeOverlayToggle());
    EXPECT_FALSE(window.events.TakeOverlayToggle());
    EXPECT_FALSE(window.events.TakeScreenshotRequest());
    window.Feed({KeyDown(SDLK_F12)});
    EXPECT_TRUE(window.events.TakeScreenshotRequest());
    EXPECT_FALSE(window.events.TakeScreenshotRequest());
}

TEST(WindowEventsTest, GamepadSouthTapsEastIsBackStartPausesAndLeftRightAreTheArrows)
{
    Translation window({1280, 720});
    window.events.Handle(ControllerButton(SDL_CONTROLLER_BUTTON_A), window.size, window.input);
    window.input.BeginFrame();
    EXPECT_TRUE(window.input.PrimaryPressedThisFrame())
        << "the south button taps at the centre, as space does";
    // The button carries no position, so the tap is placed at the middle of the 1280 x 720 canvas,
    // where it reads like a press of the space key.
    EXPECT_EQ(window.input.PointerPosition(), (Vec2{640, 360}));

    const auto got = window.Feed(
        {ControllerButton(SDL_CONTROLLER_BUTTON_B), ControllerButton(SDL_CONTROLLER_BUTTON_START),
         ControllerButton(SDL_CONTROLLER_BUTTON_X), ControllerButton(SDL_CONTROLLER_BUTTON_Y),
         ControllerButton(SDL_CONTROLLER_BUTTON_BACK), ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_LEFT),
         ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_UP),
         ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)});
    // Only the keys are gathered, so pointer events left over from the tap above can't upset the
    // comparison. X, Y, Back and up on the pad are fed too and must add no key.
    std::vector<std::string> keys;
    for (const InputEvent& e : got)
        if (e.kind == Kind::Key)
            keys.push_back(e.key);
    // The pad's left and right are the arrow keys: the lab's book turns its pages with them.
    EXPECT_EQ(keys, (std::vector<std::string>{"escape", "pause", "left", "right"}));
}

TEST(ScreenshotFileTest, IsNamedAfterTheSecondInUtcAndNeverOverwritesOne)
{
    testsupport::TempFolder folder;
    const std::int64_t moment = 1798115025; // 2026-12-24 12:23:45 UTC
    const std::filesystem::path first = ScreenshotFile(folder.Path(), moment);
    EXPECT_EQ(first, folder.Path() / "moonbrew-20261224-122345.png");
    // The temporary stream closes at the end of the statement, so the file exists before the next
    // name is asked for. ScreenshotFile picks a free name by what is in the folder, and asking
    // alone doesn't reserve one.
    std::ofstream(first) << "taken";
    const std::filesystem::path second = ScreenshotFile(folder.Path(), moment);
    EXPECT_EQ(second, folder.Path() / "moonbrew-20261224-122345-2.png");
    std::ofstream(second) << "taken";
    EXPECT_EQ(ScreenshotFile(folder.Path(), moment), folder.Path() / "moonbrew-20261224-122345-3.png");
    // A new second starts again without a number, even though the second before it already has two
    // files.
    EXPECT_EQ(ScreenshotFile(folder.Path(), moment + 1), folder.Path() / "moonbrew-20261224-122346.png");
}

TEST(WindowEventsTest, MinimisedOrUnfocusedWindowIsSuspended)
{
    struct Case
    {
        SDL_WindowEventID event;
        bool suspended;
    };
    // The steps run in order on one window, since the answer depends on what came before. Gaining
    // focus while minimised must not end the suspension; restoring or maximising does, as focus is
    // held by then.
    const Case steps[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true}, {SDL_WINDOWEVENT_FOCUS_GAINED, false},
        {SDL_WINDOWEVENT_MINIMIZED, true},  {SDL_WINDOWEVENT_FOCUS_GAINED, true},
        {SDL_WINDOWEVENT_RESTORED, false},  {SDL_WINDOWEVENT_MINIMIZED, true},
        {SDL_WINDOWEVENT_MAXIMIZED, false},
    };
    Translation window({1280, 720});
    for (const Case& step : steps)
    {
        window.Feed({WindowEvent(step.event)});
        EXPECT_EQ(window.events.Suspended(), step.suspended) << "after window event " << step.event;
    }
}

// The release that follows may go to another window, so the press has to be ended here or the game
// would believe it still held. The release is placed at the last known point, and a second loss of
// focus adds no second release.
TEST(WindowEventsTest, LosingFocusWhileHeldReleasesThePointer)
{
    Translation window({1280, 720});
    ExpectPointers(
        window.Feed({MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
                     WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}),
        {{Kind::PointerDown, {100, 200}}, {Kind::PointerUp, {100, 200}}});
}

TEST(WindowEventsTest, ClosingTheWindowQuits)
{
    // Braces on the SDL_Event union set its first member, the type, which is all a quit event
    // needs. Each way of closing gets its own Translation, so the first can't answer for the
    // second.
    for (const SDL_Event& e : {SDL_Event{SDL_QUIT}, WindowEvent(SDL_WINDOWEVENT_CLOSE)})
    {
        Translation window({1280, 720});
        EXPECT_FALSE(window.events.QuitRequested());
        window.Feed({e});
        EXPECT_TRUE(window.events.QuitRequested());
    }
}

// Notes every call the window makes to the sound.
class PauseJournal : public SilentAudioDevice
{
public:
    void SetPaused(bool paused) override
    {
        // The call is noted before the hook runs, and the hook is optional because calling an
        // empty std::function throws.
        calls.push_back(paused);
        if (onPause)
            onPause(paused);
    }
    std::vector<bool> calls;
    std::function<void(bool)> onPause;
};

// The loop on SDL's dummy video driver: a real window with no screen, and no
// hardware renderer, so it draws with the software one.
class WindowLoopTest : public ::testing::Test
{
protected:
    WindowLoopTest()
    {
        // SDL reads this variable when its video starts, so it has to be set before RunWindow. The
        // 1 overwrites a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        log.SetEchoToStderr(false);
        prefs = PreferenceStore::InMemory(log);
        runtime = std::make_unique<Runtime>(log, *prefs, audio, sound, 1);
        runtime->Loader().Register(0,
                                   [](Scene& scene)
                                   {
                                       SceneObject& eye = scene.Create("Main Camera");
                                       eye.localPosition = {0, 0, -10};
                                       scene.SetMainCamera(&eye.Add<Camera>());
                                       scene.Create("Ground").Add<Image>(Sprite{"chunk_ground"}, Vec2{4, 1});
                                   });
        // The scene is registered and booted before a window exists, so each test's RunWindow
        // starts with a scene already loaded.
        runtime->Boot(0);
    }

    // What the window tells as it closes, when it opened at `placement`.
    std::optional<WindowPlacement> OpenAndClose(const WindowPlacement& placement)
    {
        // Stays empty if the closed callback is never called, and an empty optional equals no
        // placement, so the callers' comparisons catch a missing call too.
        std::optional<WindowPlacement> closed;
        WindowOptions options;
        options.placement = placement;
        options.closed = [&](const WindowPlacement& last)
        {
            closed = last;
        };
        // Quits at the first hook, so the window lives just long enough to open, run and report
        // its placement.
        options.frameHook = [&]
        {
            runtime->Platform().Quit();
        };
        EXPECT_EQ(RunWindow(*runtime, log, options), 0);
        return closed;
    }

    // Counts log lines, not occurrences: a line that holds the text twice still counts once.
    int Count(const std::string& text) const
    {
        int count = 0;
        for (const LogLine& line : log.Lines())
            count += line.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    // Members are destroyed from the last to the first, so the runtime goes before the log,
    // preferences, audio library and sound it was built with. Keep it below them.
    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary audio;
    PauseJournal sound;
    std::unique_ptr<Runtime> runtime;
};

TEST_F(WindowLoopTest, RunsFramesUntilTheGameQuits)
{
    int hooks = 0;
    WindowOptions options;
    options.frameHook = [&]
    {
        // Compared before hooks goes up: at the first hook no frame has run, at the fifth four
        // have. Quitting in the fifth still lets that frame finish, which gives the 5 frames
        // checked below.
        EXPECT_EQ(runtime->SceneFrames(), hooks) << "the hook comes before its frame";
        if (++hooks == 5)
            runtime->Platform().Quit();
    };
    EXPECT_EQ(RunWindow(*runtime, log, options), 0);
    EXPECT_EQ(hooks, 5);
    EXPECT_EQ(runtime->SceneFrames(), 5);
    EXPECT_EQ(Count("software renderer"), 1);
}

TEST_F(WindowLoopTest, ClosingTheWindowEndsTheLoop)
{
    int hooks = 0;
    WindowOptions options;
    options.frameHook = [&]
    {
        if (++hooks == 3)
        {
            // The event is only queued here and is read on a later pass, so the third frame still
            // runs and the count ends at 3.
            SDL_Event quit{SDL_QUIT};
            SDL_PushEvent(&quit);
        }
    };
    EXPECT_EQ(RunWindow(*runtime, log, options), 0);
    EXPECT_EQ(runtime->SceneFrames(), 3);
}

TEST_F(WindowLoopTest, LosingFocusStopsTheClockAndPausesTheSound)
{
    // The window comes back when another thread sees the sound paused, as a
    // player's click would bring it back; no frame may run in between.
    long long framesWhenPaused = -1;
    // Set by the sound's callback and read by the player thread, hence atomic. It can't flip back
    // before the thread has seen it, because only that thread's event brings the focus back.
    std::atomic<bool> paused{false};
    // Lets the player thread leave its wait if the sound was never paused; without it the join
    // below would hang instead of the test failing.
    std::atomic<bool> over{false};
    sound.onPause = [&](bool on)
    {
        if (on)
            framesWhenPaused = runtime->SceneFrames();
        else
            EXPECT_EQ(runtime->SceneFrames(), framesWhenPaused) << "no frame ran while away";
        paused = on;
    };
    std::thread player(
        [&]
        {
            while (!paused && !over)
                std::this_thread::yield();
            SDL_Event back = WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            SDL_PushEvent(&back);
        });
    int hooks = 0;
    WindowOptions options;
    options.frameHook = [&]
    {
        ++hooks;
        if (hooks == 2)
        {
            // Queued in the second hook, so frame 2 still runs and the pause comes with the count
            // at 2. After the return, hooks 3 and 4 bring it to 4.
            SDL_Event away = WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            SDL_PushEvent(&away);
        }
        if (hooks == 4)
            runtime->Platform().Quit();
    };
    // A non-fatal check on purpose: an ASSERT would return with the thread still joinable, and
    // destroying such a std::thread ends the whole process.
    EXPECT_EQ(RunWindow(*runtime, log, options), 0);
    over = true;
    player.join();
    EXPECT_EQ(sound.calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(framesWhenPaused, 2);
    EXPECT_EQ(runtime->SceneFrames(), 4);
}

TEST_F(WindowLoopTest, F12SavesWhatTheScreenShowsIntoTheFolderWithALogLine)
{
    testsupport::TempFolder data;
    int hooks = 0;
    WindowOptions options;
    // A window that fits the dummy driver's 1024 x 768 screen as it is.
    options.placement = {960, 540, false};
    // The test doesn't create this folder. Listing it afterwards throws if saving the screenshot
    // hasn't made it.
    options.screenshotFolder = data.Path() / "screenshots";
    options.frameHook = [&]
    {
        ++hooks;
        if (hooks == 2)
        {
            SDL_Event f12 = KeyDown(SDLK_F12);
            SDL_PushEvent(&f12);
        }
        // Two hooks after the key press, which leaves the loop a pass to read the key and a frame
        // to save before it ends.
        if (hooks == 4)
            runtime->Platform().Quit();
    };
    ASSERT_EQ(RunWindow(*runtime, log, options), 0);

    std::vector<std::filesystem::path> saved;
    for (const auto& entry : std::filesystem::directory_iterator(options.screenshotFolder))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(Count("screenshot: saved " + saved[0].string()), 1);
    SDL_Surface* picture = IMG_Load(saved[0].string().c_str());
    ASSERT_NE(picture, nullptr) << IMG_GetError();
    EXPECT_EQ(picture->w, 960);
    EXPECT_EQ(picture->h, 540);
    // The ground's picture is drawn across the middle of the screen.
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(picture, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is in bytes, so it is divided by 4 to step in 32-bit pixels. Row 270 and column
    // 480 are the middle of 960 x 540: with a pitch of 3840 that is index 270 * 960 + 480 =
    // 259680.
    const Uint32 centre = static_cast<const Uint32*>(pixels->pixels)[270 * pixels->pitch / 4 + 480];
    // The mask drops the alpha byte, since opaque black is 0xff000000 and would otherwise pass as
    // not zero.
    EXPECT_NE(centre & 0xffffff, 0u) << "the screenshot is black where the ground is drawn";
    SDL_FreeSurface(pixels);
    SDL_FreeSurface(picture);
}

// Full screen or not, the size to come back to is the windowed one.
TEST_F(WindowLoopTest, OpensAsItWasAndTellsHowItWasWhenItCloses)
{
    EXPECT_EQ(OpenAndClose({800, 600, false}), (WindowPlacement{800, 600, false}));
}

TEST_F(WindowLoopTest, FullScreenIsKeptWithTheWindowedSize)
{
    EXPECT_EQ(OpenAndClose({800, 600, true}), (WindowPlacement{800, 600, true}));
}

// A size saved on a larger screen (or written by hand) opens shrunk to the
// screen it opens on, keeping its shape, and that size is the one kept; the
// dummy driver's screen is 1024 x 768.
TEST_F(WindowLoopTest, ASizeLargerThanTheScreenOpensFittedToIt)
{
    // The tighter side decides: 1024 / 3000 is less than 768 / 2000, and 2000 * 1024 / 3000 =
    // 682.67 is cut to 682.
    EXPECT_EQ(OpenAndClose({3000, 2000, false}), (WindowPlacement{1024, 682, false}));
    // Here the height decides: 768 / 16384 would leave a width of 46, and the expected 320 shows
    // that the width has a lower limit, which wins over the shape. Full screen keeps the fitted
    // size as well.
    EXPECT_EQ(OpenAndClose({1000, 16384, true}), (WindowPlacement{320, 768, true}));
    EXPECT_EQ(OpenAndClose({1024, 768, false}), (WindowPlacement{1024, 768, false}));
}

TEST_F(WindowLoopTest, GamepadPluggedInWhileTheGameRunsPlays)
{
    // The dummy driver's window never has the focus, and SDL keeps a pad's
    // buttons from programs in the background.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A virtual pad can be attached only while the joystick subsystem runs. SDL counts these
    // starts, so this one is paired with the SDL_QuitSubSystem after the loop.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    SDL_VirtualJoystickDesc pad{};
    // SDL checks this field and refuses a description whose version doesn't match its own.
    pad.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    pad.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    pad.naxes = SDL_CONTROLLER_AXIS_MAX;
    pad.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    pad.name = "Test pad";
    int device = -1;
    SDL_Joystick* joystick = nullptr;
    int hooks = 0;
    int pressedFrames = 0;
    WindowOptions options;
    options.frameHook = [&]
    {
        ++hooks;
        // Looked at in every hook, so a press that lasted over several frames would raise the
        // count above the 1 expected at the end.
        pressedFrames += runtime->PlayerInput().PrimaryPressedThisFrame() ? 1 : 0;
        if (hooks == 2)
            device = SDL_JoystickAttachVirtualEx(&pad);
        if (hooks == 4)
        {
            EXPECT_EQ(Count("gamepad: Test pad connected"), 1);
            joystick = SDL_JoystickOpen(device);
            // The button stays down until the pad is detached in hook 7, so the test also shows
            // that holding it doesn't tap again.
            SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
        }
        if (hooks == 7)
        {
            SDL_JoystickClose(joystick);
            SDL_JoystickDetachVirtual(device);
        }
        // Leaves two passes after the pad is detached, so that its removal is read and logged
        // before the loop ends.
        if (hooks == 9)
            runtime->Platform().Quit();
    };
    ASSERT_EQ(RunWindow(*runtime, log, options), 0);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, nullptr);

    ASSERT_GE(device, 0) << SDL_GetError();
    EXPECT_EQ(pressedFrames, 1) << "the south button taps once";
    EXPECT_EQ(Count("gamepad: Test pad disconnected"), 1);
}

} // namespace
} // namespace moonbrew
