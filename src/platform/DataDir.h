#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace moonbrew
{

// The folder that holds the log, the preference store and the settings file. In order of preference: the
// --data-dir value, $XDG_DATA_HOME/moonbrew (when absolute, as the XDG rules ask),
// $HOME/.local/share/moonbrew,
// ./moonbrew-data. The folder and its parents are created. Throws std::runtime_error naming the folder when
// it cannot be created or is not a directory.
std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& fromCommandLine);

// Where rasterised art is kept between runs: $XDG_CACHE_HOME/moonbrew/art (when absolute), else
// $HOME/.cache/moonbrew/art; empty (no cache) when neither is set. Made when first written.
std::filesystem::path ArtCacheDir();

std::filesystem::path LogFilePath(const std::filesystem::path& dataDir);
std::filesystem::path PreferenceFilePath(const std::filesystem::path& dataDir);
std::filesystem::path SettingsFilePath(const std::filesystem::path& dataDir);
// Where F12 saves its pictures; made when the first one is saved.
std::filesystem::path ScreenshotFolder(const std::filesystem::path& dataDir);

// Keeps one copy of the program to a data folder: an advisory lock (flock) on
// "moonbrew.lock" in it, held for the life of this object and released by the
// system when the process ends, however it ends.
class DataDirLock
{
public:
    enum class Outcome
    {
        Held,      // this copy has the folder to itself
        InUse,     // another copy holds the lock
        Unlockable // the lock file cannot be made (a read-only folder): nothing can be saved there anyway
    };

    explicit DataDirLock(const std::filesystem::path& dataDir);
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    Outcome Result() const { return outcome; }
    // Why the lock could not be made, for Unlockable.
    const std::string& Problem() const { return problem; }

private:
    int descriptor = -1;
    Outcome outcome = Outcome::Unlockable;
    std::string problem;
};

std::filesystem::path LockFilePath(const std::filesystem::path& dataDir);

} // namespace moonbrew
