/*
 * Reads the platform services' settings and the window's placement from a JSON file, and writes
 * the placement back. LoadSettings starts from the defaults and lets a reader for each part
 * replace a value where the file holds a good one, so a bad entry costs only itself and a log
 * line. ReadObject is the common gate for loading and saving: it hands over a JSON object or a
 * text saying what is wrong. The Parse functions compare against the Name functions, so the words
 * read and the words written are the same.
 */
#include "platform/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/RecordFile.h"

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

// The message in ValidateAdGameId spells this number out, so the two change together.
constexpr std::size_t kAdGameIdLength = 7;
constexpr const char* kAdGameIdKey = "adGameId";
constexpr const char* kAdModeKey = "ads";
constexpr const char* kStoreModeKey = "store";
constexpr const char* kWindowWidthKey = "windowWidth";
constexpr const char* kWindowHeightKey = "windowHeight";
constexpr const char* kFullscreenKey = "fullscreen";
// A settings file is a few short lines; anything much larger is not one, and
// is refused before it is read.
constexpr std::uintmax_t kMostBytes = 16 * 1024;

std::optional<std::string> ReadWhole(const fs::path& file)
{
    std::error_code error;
    // A directory can open as a stream on some systems, so only a regular file goes further; a
    // failed query also ends here.
    if (!fs::is_regular_file(file, error))
    {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Tests the file's stream, not the text's: an empty file sets only the text stream's fail bit
    // and comes back as an empty string, which the JSON parser then refuses.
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
    // The 2 skips both characters of the mark: "[tag] bad input" gives "bad input". A message
    // without a tag is kept whole.
    const std::size_t end = message.find("] ");
    return Printable(end == std::string::npos ? message : message.substr(end + 2));
}

// The window's keys are left out, so a file of defaults has three entries until
// SaveWindowPlacement adds the others.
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
        // A failure here needs no report of its own: the file then cannot be opened, and the check
        // below says so.
        fs::create_directories(file.parent_path(), ignored);
    }
    std::ofstream out(file, std::ios::binary);
    out << ToJson(Settings{}).dump(4) << '\n';
    // So short a text sits in the stream's buffer; flushing brings a write failure out before the
    // check.
    out.flush();
    if (!out)
    {
        // Taken before the message is put together, since building strings can change errno.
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
    // A value of another type, such as true or 1, is treated like an unknown word and gets the
    // same message.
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

// A window side: a whole number the window can have.
void ReadWindowSide(const json& root, const char* key, int smallest, const std::string& where, int& side,
                    Log& log)
{
    const auto found = root.find(key);
    if (found == root.end())
    {
        return;
    }
    // The type test comes first, as get throws on a string and would cut 1280.5 to a whole number.
    // The range is tested as long long, before the narrowing to int, where 4294968576 would wrap
    // to 1280. An unsigned 18446744073709551615 turns into -1 here and fails the lower bound.
    if (!found->is_number_integer() || found->get<long long>() < smallest ||
        found->get<long long>() > WindowPlacement::kLargest)
    {
        log.Error(where + "\"" + key + "\" must be a whole number from " + std::to_string(smallest) + " to " +
                  std::to_string(WindowPlacement::kLargest) + ", got " + found->dump() +
                  "; using the default " + std::to_string(side));
        return;
    }
    side = found->get<int>();
}

void ReadWindow(const json& root, const std::string& where, Settings& settings, Log& log)
{
    ReadWindowSide(root, kWindowWidthKey, WindowPlacement::kSmallestWidth, where, settings.window.width, log);
    ReadWindowSide(root, kWindowHeightKey, WindowPlacement::kSmallestHeight, where, settings.window.height,
                   log);
    const auto found = root.find(kFullscreenKey);
    if (found == root.end())
    {
        return;
    }
    if (!found->is_boolean())
    {
        log.Error(where + "\"fullscreen\" must be true or false, got " + found->dump() +
                  "; using the default false");
        return;
    }
    settings.window.fullscreen = found->get<bool>();
}

// The settings file as a JSON object, or the problem that keeps it from being one.
std::optional<json> ReadObject(const fs::path& file, std::string& problem)
{
    std::error_code error;
    // When the size cannot be had, the file is left to ReadWhole to judge.
    if (const std::uintmax_t size = fs::file_size(file, error); !error && size > kMostBytes)
    {
        problem = "is " + std::to_string(size) + " bytes, more than a settings file holds (" +
                  std::to_string(kMostBytes) + ")";
        return std::nullopt;
    }
    const std::optional<std::string> text = ReadWhole(file);
    if (!text)
    {
        problem = "cannot be read";
        return std::nullopt;
    }
    try
    {
        json root = json::parse(*text);
        if (root.is_object())
        {
            return root;
        }
        problem = "must hold a JSON object, got " + std::string(root.type_name());
    }
    catch (const json::parse_error& failure)
    {
        problem = "not valid JSON (" + WithoutExceptionTag(failure.what()) + ")";
    }
    return std::nullopt;
}

} // namespace

void SaveWindowPlacement(const fs::path& file, const WindowPlacement& window, Log& log)
{
    const std::string where = "settings file '" + file.string() + "': ";
    std::error_code error;
    // Used only when there is no file; otherwise the file's own object takes its place, so entries
    // unknown to this code survive the rewrite.
    json root = ToJson(Settings{});
    // A failed query counts as an existing file, because writing defaults could replace one that
    // is there.
    if (fs::exists(file, error) || error)
    {
        std::string problem;
        std::optional<json> read = ReadObject(file, problem);
        if (!read)
        {
            log.Error(where + problem + "; the window's size and full screen are not kept");
            return;
        }
        root = std::move(*read);
    }
    root[kWindowWidthKey] = window.width;
    root[kWindowHeightKey] = window.height;
    root[kFullscreenKey] = window.fullscreen;
    if (const auto problem = WriteAtomically(file, root.dump(4) + "\n"))
    {
        log.Error(where + "cannot keep the window's size and full screen (" + *problem + ")");
    }
}

Settings LoadSettings(const fs::path& file, Log& log)
{
    Settings settings;
    std::error_code error;
    // Defaults are written only when the file is known to be missing; a failed query goes on to
    // ReadObject and its error line.
    if (!fs::exists(file, error) && !error)
    {
        WriteDefaults(file, log);
        return settings;
    }
    const std::string where = "settings file '" + file.string() + "': ";
    std::string problem;
    const std::optional<json> root = ReadObject(file, problem);
    if (!root)
    {
        log.Error(where + problem + "; using the default settings");
        return settings;
    }
    ReadAdGameId(*root, where, settings, log);
    ReadAdMode(*root, where, settings, log);
    ReadStoreMode(*root, where, settings, log);
    ReadWindow(*root, where, settings, log);
    return settings;
}

std::optional<std::string> ValidateAdGameId(std::string_view value)
{
    // The length is judged first, so an empty value is refused though the loop finds no wrong
    // character in it. "123456" fails on length, "12345a7" on the letter.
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
    // A new mode must join this list as well as AdModeName, or its own name would not be read
    // back.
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
    // Without a default case, compilers can warn of a mode left out; the return after the switch
    // serves a value outside the enum.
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
    // The comparison is exact: "Ready" and "ready " both give nothing.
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
    // Settings files hold these words, so after changing one, a file with the old word falls back
    // to the default with an error line.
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
