/*
 * Gives a test a private folder that lives as long as the object; copying is disabled so that two
 * objects never remove the same one.
 */
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include <unistd.h>

namespace moonbrew::testsupport
{

// A fresh, empty folder under the system's temporary directory, removed with everything in it afterwards.
class TempFolder
{
public:
    TempFolder() : path(UniquePath()) { std::filesystem::create_directories(path); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        // The error code overload keeps a failed removal from throwing, which in a destructor
        // would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    const std::filesystem::path& Path() const { return path; }

private:
    static std::filesystem::path UniquePath()
    {
        std::random_device entropy;
        // Joins two draws into one 64-bit number.
        const auto token = (static_cast<unsigned long long>(entropy()) << 32) ^ entropy();
        return std::filesystem::temp_directory_path() /
               ("moonbrew-test-" + std::to_string(getpid()) + "-" + std::to_string(token));
    }

    const std::filesystem::path path;
};

} // namespace moonbrew::testsupport
