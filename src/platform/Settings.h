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

// How the store behaves: it sells, it cannot be reached, or it offers nothing for sale.
enum class StoreMode
{
    Ready,
    Unavailable,
    Empty
};

// The settings of the platform services, read from settings.json in the data directory:
// {"adGameId": "3581240", "ads": "ready", "store": "ready"}.
struct Settings
{
    std::string adGameId = "3581240"; // exactly 7 decimal digits
    AdMode adMode = AdMode::Ready;
    StoreMode storeMode = StoreMode::Ready;
};

// A missing file gives the defaults and is written out with them, so a player can find and edit it. A file
// that is not valid JSON, or a bad value in it, gives one error line naming the file and the problem, and the
// default for what was bad; the file itself is never changed.
Settings LoadSettings(const std::filesystem::path& file, Log& log);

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
