/*
 * Sends each message to up to three places: standard error, an optional file and a bounded list in
 * memory that Lines and Contains read. Info and Error both go through Write, which flattens the
 * text once, so all three hold the same wording. The second half checks UTF-8: IsValidUtf8 and
 * Printable walk a byte string with the shared SequenceLength, one stopping at the first bad byte
 * and the other escaping it.
 */
#include "platform/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace moonbrew
{

namespace
{

std::string_view LevelName(LogLevel level)
{
    return level == LogLevel::Error ? "error" : "info";
}

std::string OnOneLine(std::string_view text)
{
    std::string line(text);
    for (char& c : line)
    {
        if (c == '\n' || c == '\r')
        {
            c = ' ';
        }
    }
    return line;
}

// ISO-8601 in UTC with milliseconds, e.g. 2024-05-01T12:34:56.789Z.
std::string UtcTimestamp()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so the two parts cannot disagree; 7 ms is
    // printed as .007.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    char full[48];
    std::snprintf(full, sizeof full, "%.*s.%03dZ", static_cast<int>(length), text, static_cast<int>(millis));
    return full;
}

// Flushes after each line, so lines already logged are not left in the stream's buffer if the
// program ends abruptly.
void WriteWhole(std::FILE* stream, const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fflush(stream);
}

} // namespace

Log::Log() = default;

Log::Log(const std::filesystem::path& filePath)
{
    // A failure here is not reported by itself, because opening the file then fails too and that
    // is logged.
    std::error_code ignored;
    if (filePath.has_parent_path())
    {
        std::filesystem::create_directories(filePath.parent_path(), ignored);
    }
    file.reset(std::fopen(filePath.c_str(), "a"));
    if (!file)
    {
        // Saved first, since building the message may change errno. With no file open, Error still
        // reaches standard error and the list.
        const int reason = errno;
        Error("cannot open log file '" + filePath.string() + "' (" + std::strerror(reason) +
              "); logging to standard error only");
    }
}

void Log::Info(std::string_view text)
{
    Write(LogLevel::Info, text);
}

void Log::Error(std::string_view text)
{
    Write(LogLevel::Error, text);
}

void Log::SetEchoToStderr(bool on)
{
    echoToStderr = on;
}

const std::vector<LogLine>& Log::Lines() const
{
    return lines;
}

// Compares whole lines, not parts of them. A text with a newline never matches, because the kept
// lines have spaces there.
bool Log::Contains(std::string_view text) const
{
    for (const LogLine& line : lines)
    {
        if (line.text == text)
        {
            return true;
        }
    }
    return false;
}

void Log::Write(LogLevel level, std::string_view text)
{
    std::string line = OnOneLine(text);
    const std::string_view levelName = LevelName(level);
    if (echoToStderr)
    {
        WriteWhole(stderr, "moonbrew: " + std::string(levelName) + ": " + line + "\n");
    }
    if (file)
    {
        WriteWhole(file.get(), UtcTimestamp() + " " + std::string(levelName) + ": " + line + "\n");
    }
    Keep(level, std::move(line));
}

void Log::Keep(LogLevel level, std::string text)
{
    // Drops the oldest line once 1000 are kept, so the list never grows past that.
    if (lines.size() >= kKeptLines)
    {
        lines.erase(lines.begin());
    }
    lines.push_back(LogLine{level, std::move(text)});
}

namespace
{

// The length of the valid UTF-8 sequence that starts at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at)
{
    // Goes through unsigned char, as a plain char may be signed and bytes from 0x80 up would
    // compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the byte after the lead
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        length = 3;
        // The narrower ranges after E0 and F0 shut out overlong forms, ED shuts out surrogates,
        // and F4 stops at U+10FFFF. So E2 82 AC gives 3, while E0 80 80 gives 0.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    }
    // Also refuses a sequence cut off by the end of the text, before the loop reads past it.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
    {
        const unsigned char next = byte(at + i);
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

} // namespace

bool IsValidUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();)
    {
        const std::size_t length = SequenceLength(text, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

std::string Printable(std::string_view bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();)
    {
        const std::size_t length = SequenceLength(bytes, at);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // The control checks concern one-byte sequences only, since a valid longer one starts at
        // 0xC2 or above.
        if (length == 0 || byte < 0x20 || byte == 0x7F)
        {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            text += escaped;
            // Steps over a single byte, so valid text right after a bad one is kept: the bytes 41
            // FF 42 become A\xFFB.
            ++at;
            continue;
        }
        text.append(bytes.substr(at, length));
        at += length;
    }
    return text;
}

} // namespace moonbrew
