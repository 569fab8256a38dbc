#pragma once

#include "platform/Log.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace moonbrew
{

// How the rewarded-ad service behaves: an ad is ready to show, there is never one, or showing one fails.
enum class AdMode
{
    Ready,
    None,
    Fail
};

// The window as it was when the game last closed: its size in the desktop's
// coordinates while it was windowed, and whether it was full screen.
struct WindowPlacement
{
    // The window can be made no smaller than a quarter of the canvas.
    static constexpr int kSmallestWidth = 320;
    static constexpr int kSmallestHeight = 180;
    static constexpr int kLargest = 16384;

    int width = 1280;
    int height = 720;
    bool fullscreen = false;

    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// How the store behaves: it sells, it cannot be reached, or it offers nothing for sale.
enum class StoreMode
{
    Ready,
    Unavailable,
    Empty
};

// The settings of the platform services, read from settings.json in the data directory:
// {"adGameId": "3581240", "ads": "ready", "store": "ready"}, and once a window has closed also
// "windowWidth" (a whole number from 320 to 16384), "windowHeight" (from 180 to 16384) and "fullscreen" (true
// or false).
struct Settings
{
    std::string adGameId = "3581240"; // exactly 7 decimal digits
    AdMode adMode = AdMode::Ready;
    WindowPlacement window;
    StoreMode storeMode = StoreMode::Ready;
};

// A missing file gives the defaults and is written out with them, so a player can find and edit it. A file
// that is not valid JSON, or a bad value in it, gives one error line naming the file and the problem, and the
// default for what was bad; the file itself is never changed.
Settings LoadSettings(const std::filesystem::path& file, Log& log);

// Keeps the window's placement in the settings file, leaving everything else in it as it is; a missing file
// is written with the defaults beside the placement. A file that cannot be read as a JSON object is not
// touched: one error line says so. Written atomically.
void SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& window, Log& log);

// Shared by the settings file and the command line. Returns the problem, or nullopt when the value is fine.
std::optional<std::string> ValidateAdGameId(std::string_view value);
// Accepts exactly "ready", "none" or "fail".
std::optional<AdMode> ParseAdMode(std::string_view value);
// The name ParseAdMode accepts for a mode.
std::string_view AdModeName(AdMode mode);
// Accepts exactly "ready", "unavailable" or "empty".
std::optional<StoreMode> ParseStoreMode(std::string_view value);
std::string_view StoreModeName(StoreMode mode);

} // namespace moonbrew
