#pragma once

#include <filesystem>
#include <optional>

namespace moonbrew
{

// The folder that holds the log, the preference store and the settings file. In order of preference: the
// --data-dir value, $XDG_DATA_HOME/moonbrew (when absolute, as the XDG rules ask),
// $HOME/.local/share/moonbrew,
// ./moonbrew-data. The folder and its parents are created. Throws std::runtime_error naming the folder when
// it cannot be created or is not a directory.
std::filesystem::path ResolveDataDir(const std::optional<std::filesystem::path>& fromCommandLine);

std::filesystem::path LogFilePath(const std::filesystem::path& dataDir);
std::filesystem::path PreferenceFilePath(const std::filesystem::path& dataDir);
std::filesystem::path SettingsFilePath(const std::filesystem::path& dataDir);
// Where F12 saves its pictures; made when the first one is saved.
std::filesystem::path ScreenshotFolder(const std::filesystem::path& dataDir);

} // namespace moonbrew
