#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace moonbrew
{

enum class LogLevel
{
    Info,
    Error
};

struct LogLine
{
    LogLevel level;
    std::string text;
};

// The program's one log. Every line goes to standard error as "moonbrew: info: TEXT" (no timestamp, so the
// headless driver's output is repeatable) and, when a file is given, to that file with a UTC timestamp.
// A text is written exactly as given, except that newlines become spaces so that one call is one line.
// Single-threaded, like the rest of the game loop.
class Log
{
public:
    Log();
    explicit Log(const std::filesystem::path& file);
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void Info(std::string_view text);
    void Error(std::string_view text);
    void SetEchoToStderr(bool on);

    // The most recent lines written (at most kKeptLines), oldest first, with their newlines already replaced.
    const std::vector<LogLine>& Lines() const;
    bool Contains(std::string_view text) const;

    static constexpr std::size_t kKeptLines = 1000;

private:
    struct FileCloser
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    void Write(LogLevel level, std::string_view text);
    void Keep(LogLevel level, std::string text);

    std::vector<LogLine> lines;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool echoToStderr = true;
};

// Whether the bytes are valid UTF-8.
bool IsValidUtf8(std::string_view text);

// The bytes as text that is safe to show in a log line or a JSON dump: valid
// UTF-8 stays as it is, and every control byte or byte that is not part of
// valid UTF-8 is written as \xNN.
std::string Printable(std::string_view bytes);

} // namespace moonbrew
