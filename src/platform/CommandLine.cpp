/*
 * Turns the program's arguments into a CommandLine, or into nothing plus an error message. Options
 * are read left to right, each value is checked as it is read, and the first problem ends parsing.
 * Rules that span several options wait until all have been read.
 */
#include "platform/CommandLine.h"

#include <charconv>

namespace moonbrew
{

namespace
{

// Succeeds only if the whole text is one number that fits T: "12x" stops before the end, "" has no
// digits, and an oversized value reports a range error. A minus sign is refused for unsigned
// types, so a seed of "-1" fails.
template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

} // namespace

const char* UsageText()
{
    return "usage: moonbrew [--windowed | --fullscreen] [--headless [--script FILE]] [--data-dir DIR]\n"
           "                [--seed N] [--scene N] [--autopilot] [--ads ready|none|fail] [--ad-game-id ID]\n"
           "                [--store ready|unavailable|empty] [--slow-loads FRAMES]\n"
           "       moonbrew --version | --help\n";
}

const char* VersionText()
{
    // Adjacent literals are joined at compile time, so both macros must expand to string literals.
    return MOONBREW_NAME " " MOONBREW_VERSION;
}

// `error` is written only on failure. When options conflict or repeat, the later one wins:
// "--windowed --fullscreen" ends up fullscreen. Help and version only set flags, so a bad option
// after them still fails.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string& error)
{
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves `i` past it, so the loop does not read it
        // as an option. It is taken whatever it looks like: "--script --headless" stores
        // "--headless" as the script and then fails the final check, since headless was never set.
        auto value = [&](std::string& out)
        {
            if (i + 1 >= args.size())
            {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless")
            line.headless = true;
        else if (a == "--help" || a == "-h")
            line.help = true;
        else if (a == "--version")
            line.version = true;
        else if (a == "--windowed")
            line.fullscreen = false;
        else if (a == "--fullscreen")
            line.fullscreen = true;
        else if (a == "--autopilot")
            line.autopilot = true;
        else if (a == "--data-dir")
        {
            if (!value(v))
                return std::nullopt;
            if (v.empty())
            {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            line.dataDir = v;
        }
        else if (a == "--seed")
        {
            std::uint64_t seed;
            if (!value(v))
                return std::nullopt;
            if (!ParseNumber(v, seed))
            {
                error = "--seed needs a whole number, got '" + v + "'";
                return std::nullopt;
            }
            line.seed = seed;
        }
        else if (a == "--scene")
        {
            int scene;
            if (!value(v))
                return std::nullopt;
            // Which indices have a scene is the game's to say: the program
            // refuses an index no scene has once the scenes are registered.
            if (!ParseNumber(v, scene) || scene < 0)
            {
                error = "--scene needs a build index (a whole number from 0), got '" + v + "'";
                return std::nullopt;
            }
            line.scene = scene;
        }
        else if (a == "--slow-loads")
        {
            int frames;
            if (!value(v))
                return std::nullopt;
            // Both bounds are allowed: 600 passes, 601 is refused.
            if (!ParseNumber(v, frames) || frames < 0 || frames > 600)
            {
                error = "--slow-loads needs a number of frames from 0 to 600, got '" + v + "'";
                return std::nullopt;
            }
            line.loadFrames = frames;
        }
        else if (a == "--script")
        {
            if (!value(v))
                return std::nullopt;
            line.script = v;
        }
        else if (a == "--ads")
        {
            if (!value(v))
                return std::nullopt;
            line.ads = ParseAdMode(v);
            // An unrecognised word leaves `ads` empty, which is what marks the failure here;
            // `--store` works the same way.
            if (!line.ads)
            {
                error = "--ads needs ready, none or fail, got '" + v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--store")
        {
            if (!value(v))
                return std::nullopt;
            line.store = ParseStoreMode(v);
            if (!line.store)
            {
                error = "--store needs ready, unavailable or empty, got '" + v + "'";
                return std::nullopt;
            }
        }
        else if (a == "--ad-game-id")
        {
            if (!value(v))
                return std::nullopt;
            // A returned value is the reason for refusal; none means the id is accepted.
            if (auto problem = ValidateAdGameId(v))
            {
                error = "--ad-game-id: " + *problem;
                return std::nullopt;
            }
            line.adGameId = v;
        }
        else
        {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that the two options may come in either order.
    if (line.script && !line.headless)
    {
        error = "--script needs --headless";
        return std::nullopt;
    }
    return line;
}

} // namespace moonbrew
