#include "platform/Settings.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace moonbrew
{

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

constexpr std::size_t kAdGameIdLength = 7;
constexpr const char* kAdGameIdKey = "adGameId";
constexpr const char* kAdModeKey = "ads";
constexpr const char* kStoreModeKey = "store";
// A settings file is a few short lines; anything much larger is not one, and
// is refused before it is read.
constexpr std::uintmax_t kMostBytes = 16 * 1024;

std::optional<std::string> ReadWhole(const fs::path& file)
{
    std::error_code error;
    if (!fs::is_regular_file(file, error))
    {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in)
    {
        return std::nullopt;
    }
    return text.str();
}

// nlohmann's messages start with "[json.exception.parse_error.101] ", which means nothing to a player; the
// rest quotes the file's bytes, which are escaped so that a garbage file cannot put raw bytes into the log.
std::string WithoutExceptionTag(const std::string& message)
{
    const std::size_t end = message.find("] ");
    return Printable(end == std::string::npos ? message : message.substr(end + 2));
}

json ToJson(const Settings& settings)
{
    return json{{kAdGameIdKey, settings.adGameId},
                {kAdModeKey, AdModeName(settings.adMode)},
                {kStoreModeKey, StoreModeName(settings.storeMode)}};
}

void WriteDefaults(const fs::path& file, Log& log)
{
    std::error_code ignored;
    if (file.has_parent_path())
    {
        fs::create_directories(file.parent_path(), ignored);
    }
    std::ofstream out(file, std::ios::binary);
    out << ToJson(Settings{}).dump(4) << '\n';
    out.flush();
    if (!out)
    {
        const int reason = errno;
        log.Error("cannot write the default settings to '" + file.string() + "' (" + std::strerror(reason) +
                  ")");
    }
}

void ReadAdGameId(const json& root, const std::string& where, Settings& settings, Log& log)
{
    const auto found = root.find(kAdGameIdKey);
    if (found == root.end())
    {
        return;
    }
    const std::string useDefault = "; using the default '" + settings.adGameId + "'";
    if (!found->is_string())
    {
        log.Error(where + "\"adGameId\" must be a string, got " + found->dump() + useDefault);
        return;
    }
    const std::string value = found->get<std::string>();
    if (const auto problem = ValidateAdGameId(value))
    {
        log.Error(where + *problem + useDefault);
        return;
    }
    settings.adGameId = value;
}

void ReadAdMode(const json& root, const std::string& where, Settings& settings, Log& log)
{
    const auto found = root.find(kAdModeKey);
    if (found == root.end())
    {
        return;
    }
    const std::optional<AdMode> mode =
        found->is_string() ? ParseAdMode(found->get<std::string>()) : std::nullopt;
    if (!mode)
    {
        log.Error(where + "\"ads\" must be \"ready\", \"none\" or \"fail\", got " + found->dump() +
                  "; using the default \"" + std::string(AdModeName(settings.adMode)) + "\"");
        return;
    }
    settings.adMode = *mode;
}

void ReadStoreMode(const json& root, const std::string& where, Settings& settings, Log& log)
{
    const auto found = root.find(kStoreModeKey);
    if (found == root.end())
    {
        return;
    }
    const std::optional<StoreMode> mode =
        found->is_string() ? ParseStoreMode(found->get<std::string>()) : std::nullopt;
    if (!mode)
    {
        log.Error(where + "\"store\" must be \"ready\", \"unavailable\" or \"empty\", got " + found->dump() +
                  "; using the default \"" + std::string(StoreModeName(settings.storeMode)) + "\"");
        return;
    }
    settings.storeMode = *mode;
}

} // namespace

Settings LoadSettings(const fs::path& file, Log& log)
{
    Settings settings;
    std::error_code error;
    if (!fs::exists(file, error) && !error)
    {
        WriteDefaults(file, log);
        return settings;
    }
    const std::string where = "settings file '" + file.string() + "': ";
    if (const std::uintmax_t size = fs::file_size(file, error); !error && size > kMostBytes)
    {
        log.Error(where + "is " + std::to_string(size) + " bytes, more than a settings file holds (" +
                  std::to_string(kMostBytes) + "); using the default settings");
        return settings;
    }
    const std::optional<std::string> text = ReadWhole(file);
    if (!text)
    {
        log.Error(where + "cannot be read; using the default settings");
        return settings;
    }
    json root;
    try
    {
        root = json::parse(*text);
    }
    catch (const json::parse_error& failure)
    {
        log.Error(where + "not valid JSON (" + WithoutExceptionTag(failure.what()) +
                  "); using the default settings");
        return settings;
    }
    if (!root.is_object())
    {
        log.Error(where + "must hold a JSON object, got " + std::string(root.type_name()) +
                  "; using the default settings");
        return settings;
    }
    ReadAdGameId(root, where, settings, log);
    ReadAdMode(root, where, settings, log);
    ReadStoreMode(root, where, settings, log);
    return settings;
}

std::optional<std::string> ValidateAdGameId(std::string_view value)
{
    bool allDigits = value.size() == kAdGameIdLength;
    for (const char c : value)
    {
        allDigits = allDigits && c >= '0' && c <= '9';
    }
    if (allDigits)
    {
        return std::nullopt;
    }
    return "ad game id must be exactly 7 decimal digits, got '" + Printable(value) + "'";
}

std::optional<AdMode> ParseAdMode(std::string_view value)
{
    for (const AdMode mode : {AdMode::Ready, AdMode::None, AdMode::Fail})
    {
        if (value == AdModeName(mode))
        {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view AdModeName(AdMode mode)
{
    switch (mode)
    {
    case AdMode::Ready:
        return "ready";
    case AdMode::None:
        return "none";
    case AdMode::Fail:
        return "fail";
    }
    return "ready";
}

std::optional<StoreMode> ParseStoreMode(std::string_view value)
{
    for (const StoreMode mode : {StoreMode::Ready, StoreMode::Unavailable, StoreMode::Empty})
    {
        if (value == StoreModeName(mode))
        {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view StoreModeName(StoreMode mode)
{
    switch (mode)
    {
    case StoreMode::Ready:
        return "ready";
    case StoreMode::Unavailable:
        return "unavailable";
    case StoreMode::Empty:
        return "empty";
    }
    return "ready";
}

} // namespace moonbrew
