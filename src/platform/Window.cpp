#include "platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/AudioDevice.h"
#include "platform/Log.h"
#include "platform/RasterWorker.h"
#include "platform/Renderer.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/SceneArt.h"
#include "platform/SceneText.h"
#include "platform/SurfaceCuts.h"

namespace moonbrew
{

namespace
{

constexpr double kFrameSeconds = 1.0 / 60.0;
// While suspended the loop only waits for the window to come back.
constexpr int kSuspendedWaitMs = 100;
// Rasters made ahead and not yet textures: at most this many bytes are kept,
// and the art threads wait while this many are.
constexpr long long kArtKeptBytes = 256ll << 20;
constexpr long long kArtAheadBytes = 8ll << 20;
// Frames before the art of the scenes that do not come next is made on disk,
// a few pictures a frame, and the first scene's hidden texts are rendered
// ahead.
constexpr long long kFramesBeforeOtherScenes = 120;
constexpr int kOnDiskAskedPerFrame = 4;
constexpr double kStatsSeconds = 0.5;
// How many frames the window waits for the desktop to tell its frame's size.
constexpr int kFrameFitTries = 120;
// Threads that rasterise art ahead: one beside the render thread on two cores,
// never more than two.
int ArtThreads()
{
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()) - 1, 1, 2);
}

// A size saved on a larger screen, or one no screen has, would open the
// window with its controls out of sight: it shrinks, keeping its shape, to
// fit `roomWidth` x `roomHeight`, never below the smallest window.
WindowPlacement FitInto(WindowPlacement placement, int roomWidth, int roomHeight)
{
    if (roomWidth <= 0 || roomHeight <= 0 || (placement.width <= roomWidth && placement.height <= roomHeight))
        return placement;
    const double scale = std::min(static_cast<double>(roomWidth) / placement.width,
                                  static_cast<double>(roomHeight) / placement.height);
    placement.width = std::max(WindowPlacement::kSmallestWidth, static_cast<int>(placement.width * scale));
    placement.height = std::max(WindowPlacement::kSmallestHeight, static_cast<int>(placement.height * scale));
    return placement;
}

// The windowed size to open with, fitted to the first display's room for
// windows (the desktop less its panels).
WindowPlacement FitOnScreen(const WindowPlacement& placement)
{
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
        return placement;
    return FitInto(placement, usable.w, usable.h);
}

Vec2 WindowSize(SDL_Window* window)
{
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Frames per second and the cost of a frame (from its start to the end of its
// present: everything but the sleep until the next frame), averaged over half
// a second.
class FrameStats
{
public:
    void Add(double frameSeconds, double costSeconds)
    {
        elapsed += frameSeconds;
        cost += costSeconds;
        ++frames;
        if (elapsed < kStatsSeconds)
            return;
        char line[64];
        std::snprintf(line, sizeof line, "%.0f fps  %.1f ms", frames / elapsed, 1000.0 * cost / frames);
        text = line;
        elapsed = 0.0;
        cost = 0.0;
        frames = 0;
    }
    const std::string& Text() const { return text; }

private:
    double elapsed = 0.0;
    double cost = 0.0;
    int frames = 0;
    std::string text = "-- fps";
};

// The window and its SDL renderer, closed together.
struct SdlWindow
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;

    ~SdlWindow()
    {
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }

    // High density: the renderer's output is the display's pixels (the
    // renderer draws at that size), the window's size stays in points.
    bool Open(Log& log, const WindowPlacement& placement)
    {
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (placement.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        window = SDL_CreateWindow("Moonbrew", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, placement.width,
                                  placement.height, flags);
        if (!window)
        {
            log.Error(std::string("window: could not open a window (") + SDL_GetError() + ")");
            return false;
        }
        SDL_SetWindowMinimumSize(window, WindowPlacement::kSmallestWidth, WindowPlacement::kSmallestHeight);
        if (!placement.fullscreen)
            FitWithFrame();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (renderer)
            return true;
        const std::string why = SDL_GetError();
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer)
        {
            log.Error("window: no renderer could be made (" + why + "; " + SDL_GetError() + ")");
            return false;
        }
        log.Info("window: no hardware renderer (" + why + "); drawing with the software renderer");
        return true;
    }

    // Once the desktop has framed the window, the frame must fit on the
    // screen too: a title bar on a screen just the window's height would push
    // the bottom of the picture out of sight. False while the desktop has not
    // told the frame's size yet (it may never, without a window manager).
    bool FitWithFrame() const
    {
        int top = 0;
        int left = 0;
        int bottom = 0;
        int right = 0;
        SDL_Rect usable;
        const int display = SDL_GetWindowDisplayIndex(window);
        if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0 ||
            SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0 ||
            top + left + bottom + right == 0)
            return false;
        const int roomWidth = usable.w - left - right;
        const int roomHeight = usable.h - top - bottom;
        WindowPlacement now;
        SDL_GetWindowSize(window, &now.width, &now.height);
        const WindowPlacement fitted = FitInto(now, roomWidth, roomHeight);
        // The position is the inside's: the frame goes round it. A shrunk
        // window comes to the middle; one that fits is only moved on screen.
        int x = usable.x + left + (roomWidth - fitted.width) / 2;
        int y = usable.y + top + (roomHeight - fitted.height) / 2;
        if (fitted != now)
            SDL_SetWindowSize(window, fitted.width, fitted.height);
        else
        {
            int atX = 0;
            int atY = 0;
            SDL_GetWindowPosition(window, &atX, &atY);
            x = std::clamp(atX, usable.x + left, usable.x + left + std::max(0, roomWidth - fitted.width));
            y = std::clamp(atY, usable.y + top, usable.y + top + std::max(0, roomHeight - fitted.height));
            if (x == atX && y == atY)
                return true;
        }
        SDL_SetWindowPosition(window, x, y);
        return true;
    }

    bool Fullscreen() const { return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }

    void ToggleFullscreen() const
    {
        SDL_SetWindowFullscreen(window, Fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
};

// The game controllers plugged in: SDL reports each one present at the start,
// and each one plugged in later, as added; each is opened so that its buttons
// send events, and closed when it is unplugged.
class GameControllers
{
public:
    explicit GameControllers(Log& l) : log(l) {}
    ~GameControllers()
    {
        for (auto& [id, controller] : open)
            SDL_GameControllerClose(controller);
    }
    GameControllers(const GameControllers&) = delete;
    GameControllers& operator=(const GameControllers&) = delete;

    void Handle(const SDL_Event& event)
    {
        if (event.type == SDL_CONTROLLERDEVICEADDED)
            Add(event.cdevice.which);
        else if (event.type == SDL_CONTROLLERDEVICEREMOVED)
            Remove(event.cdevice.which);
    }

private:
    void Add(int deviceIndex)
    {
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller)
        {
            log.Error(std::string("gamepad: could not open a game controller (") + SDL_GetError() + ")");
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (open.count(id))
        {
            // Already open: SDL counts the second opening, which is given back.
            SDL_GameControllerClose(controller);
            return;
        }
        open[id] = controller;
        log.Info("gamepad: " + Name(controller) + " connected");
    }

    void Remove(SDL_JoystickID id)
    {
        const auto found = open.find(id);
        if (found == open.end())
            return;
        log.Info("gamepad: " + Name(found->second) + " disconnected");
        SDL_GameControllerClose(found->second);
        open.erase(found);
    }

    static std::string Name(SDL_GameController* controller)
    {
        const char* name = SDL_GameControllerName(controller);
        return name ? name : "a game controller";
    }

    Log& log;
    std::map<SDL_JoystickID, SDL_GameController*> open;
};

double SecondsBetween(Uint64 from, Uint64 to)
{
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Without vsync (or with a faster display) the loop would spin: sleep out
// the rest of the frame.
void WaitForFrameEnd(Uint64 frameStart)
{
    const double left = kFrameSeconds - SecondsBetween(frameStart, SDL_GetPerformanceCounter());
    if (left > 0.001)
        SDL_Delay(static_cast<Uint32>(left * 1000.0));
}

// The loop of one window: events, a frame of the game, drawing.
class WindowLoop
{
public:
    WindowLoop(Runtime& r, Log& l, SdlWindow& w, const WindowOptions& o, RasterWorker& artWorker,
               SurfaceCuts& cuts)
        : runtime(r), log(l), window(w), options(o), renderer(*w.renderer, l),
          sound(r.Platform().audioDevice), controllers(l), windowed(o.placement)
    {
        renderer.Sprites().SetDiskCache(options.artCache);
        renderer.Sprites().UseWorker(artWorker);
        renderer.TakeCutsFrom(cuts);
        renderer.Texts().MakeAhead();
        // The first scene's hidden texts (a panel not open yet) wait with the
        // other scenes' art, until its start has passed.
        if ((prepared = runtime.ActiveScene()))
        {
            PrepareArt(*prepared);
            PrepareTexts(*prepared, true, false);
        }
        // Every other scene is built once, one a frame, to learn its art,
        // which is then made while this scene plays; a scene being loaded is
        // shown once its art is made (its loading screen shows meanwhile).
        for (const int index : options.nextScenes)
            if (index != runtime.Loader().ActiveSceneIndex() && runtime.Loader().Has(index))
                toSurvey.push_back(index);
        for (const int index : runtime.Loader().BuildIndices())
            if (index != runtime.Loader().ActiveSceneIndex() &&
                std::find(toSurvey.begin(), toSurvey.end(), index) == toSurvey.end())
                toSurvey.push_back(index);
        runtime.Loader().readyToShow = [this](const Scene& next)
        {
            return ArtReady(next);
        };
    }

    ~WindowLoop()
    {
        runtime.Loader().readyToShow = nullptr;
        if (options.closed)
            options.closed({windowed.width, windowed.height, window.Fullscreen()});
    }

    void Run()
    {
        previous = SDL_GetPerformanceCounter();
        while (!Poll() && !runtime.Platform().QuitRequested())
        {
            if (suspended)
            {
                // Nothing runs; the picture stays up while the window is visible.
                if (!events.Minimised())
                    Draw();
                SDL_WaitEventTimeout(nullptr, kSuspendedWaitMs);
                continue;
            }
            Step();
        }
    }

private:
    // Handles the waiting events; true when the window is to close.
    bool Poll()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
        {
            controllers.Handle(event);
            events.Handle(event, WindowSize(window.window), runtime.PlayerInput());
        }
        if (events.TakeFullscreenToggle())
            window.ToggleFullscreen();
        // The desktop frames the window a moment after it opens.
        if (frameFitTries > 0 && !window.Fullscreen())
            frameFitTries = window.FitWithFrame() ? 0 : frameFitTries - 1;
        // The size to come back to: the last one the window had while windowed.
        if (!window.Fullscreen())
        {
            SDL_GetWindowSize(window.window, &windowed.width, &windowed.height);
            windowed.fullscreen = false;
        }
        if (events.TakeOverlayToggle())
            overlay = !overlay;
        if (events.Suspended() != suspended)
        {
            suspended = events.Suspended();
            if (suspended)
                runtime.FocusLost();
            sound.SetPaused(suspended);
            // The time away is not game time.
            previous = SDL_GetPerformanceCounter();
        }
        return events.QuitRequested();
    }

    void Step()
    {
        const Uint64 start = SDL_GetPerformanceCounter();
        const double seconds = SecondsBetween(previous, start);
        previous = start;
        if (options.frameHook)
            options.frameHook();
        runtime.Frame(static_cast<float>(seconds));
        if (runtime.Platform().QuitRequested())
            return;
        Draw();
        if (events.TakeScreenshotRequest())
            SaveScreenshotFile();
        // A software renderer does all its drawing in the present: the
        // frame's cost is measured after it.
        SDL_RenderPresent(window.renderer);
        stats.Add(seconds, SecondsBetween(start, SDL_GetPerformanceCounter()));
        PrepareAhead();
        WaitForFrameEnd(start);
    }

    void Draw()
    {
        if (Scene* scene = runtime.ActiveScene())
            renderer.Draw(*scene);
        if (overlay)
            renderer.DrawOverlay(stats.Text());
        if (suspended)
            SDL_RenderPresent(window.renderer);
    }

    // The active scene's art, hidden parts too, once it becomes active; then,
    // after the first frame, one other scene's a frame.
    void PrepareAhead()
    {
        if (Scene* scene = runtime.ActiveScene(); scene && scene != prepared)
        {
            // The scene before is gone: its pictures are let go now.
            const bool first = !prepared;
            prepared = scene;
            const std::vector<ArtUse> uses = PrepareArt(*scene);
            PrepareTexts(*scene, true);
            if (!first)
                renderer.SceneStarted(uses);
            return;
        }
        // Once the first scene's start (its art, its tiles, its song) has
        // passed, its hidden texts are rendered ahead and the art of the
        // scenes that do not come next is made on disk, a few pictures a
        // frame: made during that start, they added to the memory it needs.
        if (++framesShown == kFramesBeforeOtherScenes && prepared)
            PrepareTexts(*prepared, true);
        if (framesShown >= kFramesBeforeOtherScenes)
            for (int i = 0; i < kOnDiskAskedPerFrame && !onDiskLater.empty(); ++i)
            {
                renderer.Sprites().PrepareOnDisk(onDiskLater.front().sprite, onDiskLater.front().pixels);
                onDiskLater.pop_front();
            }
        if (toSurvey.empty())
            return;
        const int index = toSurvey.front();
        toSurvey.erase(toSurvey.begin());
        // A scene coming next has its shown art made into textures; any
        // other is made into the disk cache only: it is shown only after it
        // is loaded, and its loading reads them from there.
        const bool next = std::find(options.nextScenes.begin(), options.nextScenes.end(), index) !=
                          options.nextScenes.end();
        const auto scene = runtime.Loader().Build(index);
        if (!scene)
            return;
        // Texts are rendered ahead for a scene coming next; any other's
        // while it loads, as its art is read.
        if (next)
            PrepareTexts(*scene, false);
        for (const ArtUse& use : SceneArt(*scene, CanvasScale()))
        {
            if (next && !use.hidden)
                renderer.Sprites().Prepare(use.sprite, use.pixels, false);
            else
                onDiskLater.push_back(use);
        }
    }

    // Asks for the scene's art urgently (the last asked is made first), but
    // for what is hidden (a panel not open yet): that is made on disk, and
    // read from there when it is first shown.
    std::vector<ArtUse> PrepareArt(const Scene& scene)
    {
        std::vector<ArtUse> uses = SceneArt(scene, CanvasScale());
        for (auto use = uses.rbegin(); use != uses.rend(); ++use)
            if (use->hidden)
                renderer.Sprites().PrepareOnDisk(use->sprite, use->pixels);
            else
                renderer.Sprites().Prepare(use->sprite, use->pixels, true);
        return uses;
    }

    // The scene's label texts, rendered ahead as its art is made; without
    // `hidden`, only those shown now or in its templates.
    std::vector<TextUse> PrepareTexts(const Scene& scene, bool urgent, bool hidden = true)
    {
        std::vector<TextUse> uses = SceneText(scene, CanvasScale());
        for (const TextUse& use : uses)
            if (hidden || !use.hidden)
                renderer.Texts().Prepare(use.text, use.pixels, use.wrap, use.align, urgent);
        return uses;
    }

    bool ArtReady(const Scene& scene)
    {
        const std::vector<ArtUse> uses = PrepareArt(scene);
        const std::vector<TextUse> texts = PrepareTexts(scene, true);
        return std::none_of(uses.begin(), uses.end(),
                            [&](const ArtUse& use) {
                                return !use.hidden && renderer.Sprites().Preparing(use.sprite, use.pixels);
                            }) &&
               std::none_of(texts.begin(), texts.end(),
                            [&](const TextUse& use) {
                                return renderer.Texts().Preparing(use.text, use.pixels, use.wrap, use.align);
                            });
    }

    float CanvasScale() const
    {
        int width = 0;
        int height = 0;
        SDL_GetRendererOutputSize(window.renderer, &width, &height);
        return FitCanvas({static_cast<float>(width), static_cast<float>(height)}).scale;
    }

    // What the screen shows now, at its own pixel size, without transparency.
    void SaveScreenshotFile()
    {
        if (options.screenshotFolder.empty())
            return;
        const std::filesystem::path file = ScreenshotFile(options.screenshotFolder, std::time(nullptr));
        std::string error;
        if (SaveTargetPng(*window.renderer, file, error))
            log.Info("screenshot: saved " + file.string());
        else
            log.Error("screenshot: " + error);
    }

    Runtime& runtime;
    Log& log;
    SdlWindow& window;
    const WindowOptions& options;
    Renderer renderer;
    AudioDevice& sound;
    GameControllers controllers;
    WindowPlacement windowed;
    WindowEvents events;
    FrameStats stats;
    bool overlay = false;
    bool suspended = false;
    int frameFitTries = kFrameFitTries;
    Uint64 previous = 0;
    // Scenes whose art is still to be learnt, and the scene whose art was asked for last.
    std::vector<int> toSurvey;
    long long framesShown = 0;
    std::deque<ArtUse> onDiskLater;
    Scene* prepared = nullptr;
};

} // namespace

void WindowEvents::Handle(const SDL_Event& event, Vec2 windowSize, Input& input)
{
    const Letterbox box = FitCanvas(windowSize);
    switch (event.type)
    {
    case SDL_QUIT:
        quit = true;
        break;
    case SDL_WINDOWEVENT:
        Window(event.window.event, input);
        break;
    case SDL_KEYDOWN:
        if (!event.key.repeat)
            Key(event.key.keysym.sym, input);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        ControllerButton(event.cbutton.button, input);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Mouse events SDL makes up from touches would count every tap twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
            break;
        held = event.type == SDL_MOUSEBUTTONDOWN;
        Pointer(held ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp,
                box.TargetToCanvas({static_cast<float>(event.button.x), static_cast<float>(event.button.y)}),
                input);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID)
            break;
        Pointer(InputEvent::Kind::PointerMove,
                box.TargetToCanvas({static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)}),
                input);
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    {
        const SDL_TouchFingerEvent& touch = event.tfinger;
        if (touch.touchId == SDL_MOUSE_TOUCHID)
            break;
        const Vec2 at = box.TargetToCanvas({touch.x * windowSize.x, touch.y * windowSize.y});
        if (event.type == SDL_FINGERDOWN && !fingerHeld)
        {
            fingerHeld = true;
            finger = touch.fingerId;
            Pointer(InputEvent::Kind::PointerDown, at, input);
        }
        else if (fingerHeld && touch.fingerId == finger)
        {
            const bool up = event.type == SDL_FINGERUP;
            fingerHeld = !up;
            Pointer(up ? InputEvent::Kind::PointerUp : InputEvent::Kind::PointerMove, at, input);
        }
        break;
    }
    default:
        break;
    }
}

void WindowEvents::Pointer(InputEvent::Kind kind, Vec2 canvas, Input& input)
{
    last = canvas;
    input.Queue({kind, canvas, {}});
}

void WindowEvents::Key(int key, Input& input)
{
    switch (key)
    {
    case SDLK_SPACE:
        input.Queue({InputEvent::Kind::Key, {}, "space"});
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        input.Queue({InputEvent::Kind::Key, {}, "return"});
        break;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
        input.Queue({InputEvent::Kind::Key, {}, "escape"});
        break;
    case SDLK_LEFT:
        input.Queue({InputEvent::Kind::Key, {}, "left"});
        break;
    case SDLK_RIGHT:
        input.Queue({InputEvent::Kind::Key, {}, "right"});
        break;
    case SDLK_F3:
        overlayToggle = true;
        input.Queue({InputEvent::Kind::Key, {}, "f3"});
        break;
    case SDLK_F11:
        fullscreenToggle = true;
        input.Queue({InputEvent::Kind::Key, {}, "f11"});
        break;
    case SDLK_F12:
        screenshotRequest = true;
        input.Queue({InputEvent::Kind::Key, {}, "f12"});
        break;
    default:
        break;
    }
}

// A gamepad plays as the keyboard does: the south button (A on most pads)
// taps as space does, the east button (B) is back as escape is, start
// pauses a run, and the pad's left and right turn pages as the arrow keys do.
void WindowEvents::ControllerButton(int button, Input& input)
{
    static constexpr std::pair<int, const char*> kKeys[] = {
        {SDL_CONTROLLER_BUTTON_A, "space"},          {SDL_CONTROLLER_BUTTON_B, "escape"},
        {SDL_CONTROLLER_BUTTON_START, "pause"},      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left"},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right"},
    };
    for (const auto& [pressed, key] : kKeys)
        if (pressed == button)
            input.Queue({InputEvent::Kind::Key, {}, key});
}

void WindowEvents::Window(int what, Input& input)
{
    switch (what)
    {
    case SDL_WINDOWEVENT_CLOSE:
        quit = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        minimised = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        minimised = false;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        focused = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused = false;
        // The release would happen in another window; the game must not
        // think the pointer is still held when it comes back.
        if (held || fingerHeld)
            Pointer(InputEvent::Kind::PointerUp, last, input);
        held = false;
        fingerHeld = false;
        break;
    default:
        break;
    }
}

namespace
{

// The art of the scene's first frame at the size the window is opening with,
// made by `worker` while the window and its renderer are being made.
void PrepareBeforeTheWindow(const Scene& scene, const WindowOptions& options, RasterWorker& worker)
{
    Vec2 size{static_cast<float>(options.placement.width), static_cast<float>(options.placement.height)};
    SDL_DisplayMode desktop;
    if (options.placement.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0)
        size = {static_cast<float>(desktop.w), static_cast<float>(desktop.h)};
    const std::vector<ArtUse> uses = SceneArt(scene, FitCanvas(size).scale);
    // Urgent work goes to the front: the last asked is made first. What is
    // hidden is left to the window's loop, which makes it on disk only.
    for (auto use = uses.rbegin(); use != uses.rend(); ++use)
        if (!use->hidden)
            SpriteCache::PrepareBeforeDrawing(worker, AssetFolder() / "art", options.artCache, use->sprite,
                                              use->pixels);
}

} // namespace

int RunWindow(Runtime& runtime, Log& log, const WindowOptions& options)
{
    // A mouse is a mouse: no touches made up from it.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        log.Error(std::string("window: SDL could not start its video (") + SDL_GetError() + ")");
        return 1;
    }
    // The game plays without a gamepad when SDL cannot look for any.
    const bool gamepads = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!gamepads)
        log.Info(std::string("gamepad: SDL cannot look for game controllers (") + SDL_GetError() + ")");
    int code = 1;
    {
        WindowOptions opening = options;
        opening.placement = FitOnScreen(options.placement);
        // The first scene's art is made while the window opens, and cut for
        // drawing in tiles there too.
        SurfaceCuts cuts;
        RasterWorker artWorker(ArtThreads(), kArtKeptBytes, kArtAheadBytes);
        artWorker.AfterMaking([&cuts](SDL_Surface& surface) { cuts.Cut(surface); });
        if (const Scene* first = runtime.ActiveScene())
            PrepareBeforeTheWindow(*first, opening, artWorker);
        SdlWindow window;
        if (window.Open(log, opening.placement))
        {
            WindowLoop(runtime, log, window, opening, artWorker, cuts).Run();
            code = 0;
        }
    }
    if (gamepads)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return code;
}

std::filesystem::path ScreenshotFile(const std::filesystem::path& folder, std::int64_t utcSeconds)
{
    const std::time_t seconds = static_cast<std::time_t>(utcSeconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "moonbrew-%Y%m%d-%H%M%S", &utc);
    std::error_code ignored;
    std::filesystem::path file = folder / (std::string(stamp) + ".png");
    for (int n = 2; std::filesystem::exists(file, ignored); ++n)
        file = folder / (std::string(stamp) + "-" + std::to_string(n) + ".png");
    return file;
}

} // namespace moonbrew
