#pragma once

// Reading back what the code under test wrote: a file's bytes, the log's errors.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Log.h"

namespace moonbrew::testsupport
{

inline std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> Errors(const Log& log)
{
    std::vector<std::string> errors;
    for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Error)
            errors.push_back(line.text);
    return errors;
}

} // namespace moonbrew::testsupport
