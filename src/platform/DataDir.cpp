#include "platform/DataDir.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

namespace moonbrew
{

namespace fs = std::filesystem;

namespace
{

std::optional<fs::path> FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
    {
        return std::nullopt;
    }
    return fs::path(value);
}

fs::path DefaultDataDir()
{
    // A relative XDG_DATA_HOME is to be ignored, so a stray value cannot scatter data around the working
    // folder.
    if (const auto xdg = FromEnvironment("XDG_DATA_HOME"); xdg && xdg->is_absolute())
    {
        return *xdg / "moonbrew";
    }
    if (const auto home = FromEnvironment("HOME"))
    {
        return *home / ".local" / "share" / "moonbrew";
    }
    return fs::path("./moonbrew-data");
}

void EnsureDirectory(const fs::path& dir)
{
    std::error_code error;
    const bool exists = fs::exists(dir, error);
    if (exists && !fs::is_directory(dir, error))
    {
        throw std::runtime_error("data directory '" + dir.string() + "' exists but is not a directory");
    }
    if (exists)
    {
        return;
    }
    fs::create_directories(dir, error);
    if (error || !fs::is_directory(dir))
    {
        const std::string reason = error ? error.message() : "it is not a directory";
        throw std::runtime_error("cannot create data directory '" + dir.string() + "': " + reason);
    }
}

} // namespace

fs::path ResolveDataDir(const std::optional<fs::path>& fromCommandLine)
{
    if (fromCommandLine && fromCommandLine->empty())
    {
        throw std::runtime_error("the data directory given on the command line is empty");
    }
    const fs::path dir = fromCommandLine ? *fromCommandLine : DefaultDataDir();
    EnsureDirectory(dir);
    return dir;
}

fs::path LogFilePath(const fs::path& dataDir)
{
    return dataDir / "moonbrew.log";
}

fs::path PreferenceFilePath(const fs::path& dataDir)
{
    return dataDir / "preferences.sqlite3";
}

fs::path SettingsFilePath(const fs::path& dataDir)
{
    return dataDir / "settings.json";
}

fs::path ScreenshotFolder(const fs::path& dataDir)
{
    return dataDir / "screenshots";
}

} // namespace moonbrew
