/*
 * Picks the folders the program keeps its data and art cache in, names the files inside the data
 * folder, and locks that folder for one process. A folder given on the command line wins over the
 * environment, and ResolveDataDir makes sure it exists before returning it. DataDirLock opens its
 * file inside that folder without creating the folder, so resolve first.
 */
#include "platform/DataDir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace moonbrew
{

namespace fs = std::filesystem;

namespace
{

std::optional<fs::path> FromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset; otherwise an empty HOME would give the relative path
    // ".local/share/moonbrew".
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
    // The error_code form does not throw: a failed check gives false, and create_directories below
    // then reports the reason.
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
    // An empty path is refused rather than replaced by the default, so the mistake does not go
    // unnoticed.
    if (fromCommandLine && fromCommandLine->empty())
    {
        throw std::runtime_error("the data directory given on the command line is empty");
    }
    const fs::path dir = fromCommandLine ? *fromCommandLine : DefaultDataDir();
    EnsureDirectory(dir);
    return dir;
}

fs::path ArtCacheDir()
{
    if (const auto xdg = FromEnvironment("XDG_CACHE_HOME"); xdg && xdg->is_absolute())
    {
        return *xdg / "moonbrew" / "art";
    }
    if (const auto home = FromEnvironment("HOME"))
    {
        return *home / ".cache" / "moonbrew" / "art";
    }
    return {};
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

fs::path LockFilePath(const fs::path& dataDir)
{
    return dataDir / "moonbrew.lock";
}

DataDirLock::DataDirLock(const fs::path& dataDir)
{
    const fs::path file = LockFilePath(dataDir);
    // O_CLOEXEC keeps the descriptor out of programs started from this one, which could otherwise
    // hold the lock after this process ends.
    descriptor = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // A lock file that is there but read-only still takes a lock.
    if (descriptor < 0)
        descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
    {
        problem = "cannot open '" + file.string() + "' (" + std::strerror(errno) + ")";
        return;
    }
    // LOCK_NB makes a taken lock fail at once with EWOULDBLOCK instead of waiting for the other
    // copy.
    if (flock(descriptor, LOCK_EX | LOCK_NB) == 0)
    {
        outcome = Outcome::Held;
        return;
    }
    // Kept at once, because building the message and closing the file can both change errno.
    const int reason = errno;
    outcome = reason == EWOULDBLOCK ? Outcome::InUse : Outcome::Unlockable;
    problem = "cannot lock '" + file.string() + "' (" + std::strerror(reason) + ")";
    close(descriptor);
    // Marks the file as closed, so the destructor does not close a number that may since belong to
    // another file.
    descriptor = -1;
}

DataDirLock::~DataDirLock()
{
    if (descriptor >= 0)
        close(descriptor);
}

} // namespace moonbrew
