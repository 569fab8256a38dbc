#pragma once

// Files for the code under test and reading back what it wrote: a file's
// bytes, the log's errors.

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

inline void WriteText(const std::filesystem::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

// Two small pictures of known pixels: a white 100 x 100 block, and a
// 100 x 50 picture red on its left half and blue on its right.
inline constexpr const char* kBlockSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
    R"(<rect x="0" y="0" width="100" height="100" fill="#ffffff"/></svg>)";
inline constexpr const char* kHalvesSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50">)"
    R"(<rect x="0" y="0" width="50" height="50" fill="#ff0000"/>)"
    R"(<rect x="50" y="0" width="50" height="50" fill="#0000ff"/></svg>)";

inline std::vector<std::string> Errors(const Log& log)
{
    std::vector<std::string> errors;
    for (const LogLine& line : log.Lines())
        if (line.level == LogLevel::Error)
            errors.push_back(line.text);
    return errors;
}

} // namespace moonbrew::testsupport
