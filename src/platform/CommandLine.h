#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/Settings.h"

namespace moonbrew
{

// What the command line asks for. See README.md for the options.
struct CommandLine
{
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::uint64_t> seed;
    int scene = 0;
    std::optional<std::string> script; // "-" or absent: standard input
    // --fullscreen or --windowed; absent: as the window was when the game last closed.
    std::optional<bool> fullscreen;
    bool autopilot = false;
    int loadFrames = 0; // --slow-loads: frames each scene load takes

    std::optional<AdMode> ads;
    std::optional<std::string> adGameId;
    std::optional<StoreMode> store;
};

// Parses the arguments (without the program name). On a bad argument returns
// nullopt and sets `error` to a message that names it.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error);

const char* UsageText();
// "moonbrew 1.2.3": the program's name and version, as the build names them.
const char* VersionText();

} // namespace moonbrew
