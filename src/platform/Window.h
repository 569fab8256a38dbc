#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Input.h"
#include "platform/Math.h"
#include "platform/Settings.h"

union SDL_Event;

namespace moonbrew
{

class Log;
class Runtime;

struct WindowOptions
{
    // The size the window opens with, in the desktop's coordinates, and
    // whether it opens full screen.
    WindowPlacement placement;
    // Called before each frame runs (the autopilot plays through it).
    std::function<void()> frameHook;
    // Where F12 saves its pictures; F12 does nothing when it is empty.
    std::filesystem::path screenshotFolder;
    // Told, as the window closes, its last windowed size and whether it was
    // full screen, to be restored at the next start.
    std::function<void(const WindowPlacement&)> closed;
    // Where rasterised art is kept between runs; none when empty.
    std::filesystem::path artCache;
    // The scenes the first scene goes on to (the intro to the menu): their
    // art is made into textures while it plays, so that the hand-over shows
    // them at once. Every other scene's art is made on disk only, and read
    // from there while the scene loads.
    std::vector<int> nextScenes;
};

// Opens the window "Moonbrew" and plays the game in it until the window is
// closed or the game quits: events become input, the runtime runs a frame of
// the real time that passed, the frame is drawn and shown, about 60 times a
// second. While the window is minimised or in the background the game clock
// and the sound stop. F11 switches full screen, F3 shows the frame rate, F12
// saves a screenshot. Game controllers play too, also those plugged in while
// the game runs. Drawing is at the display's real pixel size, so on a
// high-density display the art is rasterised for its pixels, not its points.
// Returns the exit code: 0, or 1 when no window could be opened.
int RunWindow(Runtime& runtime, Log& log, const WindowOptions& options);

// The file F12 saves into `folder` at `utc`: "moonbrew-YYYYMMDD-HHMMSS.png",
// with "-2", "-3" ... added when a picture of that second is already there.
std::filesystem::path ScreenshotFile(const std::filesystem::path& folder, std::int64_t utcSeconds);

// What the window makes of SDL's events: the player's pointer and keys for the
// game, in canvas pixels, and the requests the window answers itself.
class WindowEvents
{
public:
    // `windowSize` is the window's size in the coordinates mouse events use.
    void Handle(const SDL_Event& event, Vec2 windowSize, Input& input);

    bool QuitRequested() const { return quit; }
    // Minimised or in the background: no frames run and the sound pauses.
    bool Suspended() const { return minimised || !focused; }
    bool Minimised() const { return minimised; }
    // Each request is answered once: taking it clears it.
    bool TakeFullscreenToggle() { return Take(fullscreenToggle); }
    bool TakeOverlayToggle() { return Take(overlayToggle); }
    bool TakeScreenshotRequest() { return Take(screenshotRequest); }

private:
    static bool Take(bool& flag)
    {
        const bool was = flag;
        flag = false;
        return was;
    }
    void Pointer(InputEvent::Kind kind, Vec2 canvas, Input& input);
    void Key(int key, Input& input);
    void ControllerButton(int button, Input& input);
    void Window(int what, Input& input);

    bool quit = false;
    bool minimised = false;
    bool focused = true;
    bool fullscreenToggle = false;
    bool overlayToggle = false;
    bool screenshotRequest = false;
    // The primary pointer: the left mouse button or the first finger down.
    bool held = false;
    bool fingerHeld = false;
    std::int64_t finger = 0;
    Vec2 last{Input::kCanvasSize.x / 2, Input::kCanvasSize.y / 2};
};

} // namespace moonbrew
