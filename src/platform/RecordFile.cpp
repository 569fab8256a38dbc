/*
 * Reads and writes small JSON records so that a crash or a damaged file does not destroy what was
 * there. Read turns each kind of damage it knows, from an unreadable file to a missing member,
 * into a RecordDamage, which it catches in one place to move the file aside and log the reason.
 * Write goes through a flushed temporary file and a rename. The two share a flag: once a damaged
 * file could not be moved, Write refuses for the life of the object.
 */
#include "platform/RecordFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Log.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace moonbrew
{
namespace
{

// yyyymmddThhmmss in UTC, for the name of a moved-aside file.
std::string UtcStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return std::string(text, length);
}

// A rename is durable only once the folder that holds the name is flushed too.
void SyncFolder(const fs::path& folder)
{
    // An empty folder means the file name had no parent, so the current folder is flushed. The
    // record is already in place by now, so a folder that cannot be opened is passed over and not
    // reported as a failed write.
    const int descriptor = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    close(descriptor);
}

std::string ReadWhole(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open())
        throw RecordDamage{"it cannot be read"};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

json ParseJson(const std::string& text)
{
    try
    {
        return json::parse(text);
    }
    catch (const json::exception& failure)
    {
        // nlohmann's messages start with "[json.exception.parse_error.101] "; the rest is the useful part.
        const std::string message = failure.what();
        const std::size_t tagEnd = message.find("] ");
        throw RecordDamage{"not valid JSON (" +
                           (tagEnd == std::string::npos ? message : message.substr(tagEnd + 2)) + ")"};
    }
}

} // namespace

bool IsTaken(const fs::path& path)
{
    // Looks at a link itself and not at its target, so a dangling link still counts as taken and a
    // rename will not replace it.
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

fs::path UnusedDamagedName(const fs::path& file)
{
    const std::string base = file.string() + ".damaged-" + UtcStamp();
    fs::path candidate = base;
    // The number starts at 2 because the plain name counts as the first: two files moved aside in
    // the same second end in the stamp and in the stamp with -2.
    for (int n = 2; IsTaken(candidate); ++n)
        candidate = base + "-" + std::to_string(n);
    return candidate;
}

std::optional<std::string> WriteAtomically(const fs::path& file, const std::string& text)
{
    std::error_code error;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), error);
    if (error)
        return "cannot create '" + file.parent_path().string() + "' (" + error.message() + ")";
    // In the same folder as the record, so that the rename stays within one file system and can
    // replace the old file in one step.
    const fs::path temporary = file.string() + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out)
        return "cannot write '" + temporary.string() + "' (" + std::strerror(errno) + ")";
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // The call stands before the && so that it runs even when an earlier step failed; the result
    // stays false once any step has failed. The flush hands the C library's buffer to the system,
    // and fsync then puts it on the disk, so their order matters.
    written = std::fflush(out) == 0 && written;
    written = fsync(fileno(out)) == 0 && written;
    const int reason = errno;
    written = std::fclose(out) == 0 && written;
    if (!written)
    {
        fs::remove(temporary, error);
        return "cannot write '" + temporary.string() + "' (" + std::strerror(reason) + ")";
    }
    fs::rename(temporary, file, error);
    if (error)
    {
        const std::string problem = "cannot replace '" + file.string() + "' (" + error.message() + ")";
        fs::remove(temporary, error);
        return problem;
    }
    SyncFolder(file.parent_path());
    return std::nullopt;
}

RecordFile::RecordFile(fs::path p, std::string w, Log& l) : path(std::move(p)), what(std::move(w)), log(l) {}

bool RecordFile::Read(const Parse& parse)
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return false;
    try
    {
        // A folder or a dangling link at the path is treated as damage too, and so is moved aside
        // like a broken record.
        if (!fs::is_regular_file(path, error))
            throw RecordDamage{"it is not a file"};
        // The caller's parse runs inside the try, so a RecordDamage it throws takes the same way
        // out as bad JSON. Exceptions of other types pass through to the caller.
        parse(ParseJson(ReadWhole(path)));
        return true;
    }
    catch (const RecordDamage& damage)
    {
        const fs::path aside = UnusedDamagedName(path);
        fs::rename(path, aside, error);
        std::string line = what + " '" + path.string() + "' is damaged (" + damage.reason + "); ";
        if (error)
        {
            // From here on Write returns false before touching the disk, which keeps the damaged
            // file as it is.
            writable = false;
            line += "it cannot be moved aside (" + error.message() + "), so no record is kept in this run";
        }
        else
            line += "moved it aside to '" + aside.string() + "' and started from zero";
        log.Error(line);
        return false;
    }
}

bool RecordFile::Write(const json& record)
{
    if (!writable)
        return false;
    const std::optional<std::string> problem = WriteAtomically(path, record.dump(4) + "\n");
    // One line for a run of failed writes, not one per change.
    if (problem && !lastWriteFailed)
        log.Error(what + ": " + *problem);
    // Set after each attempt, so a success in between makes the next failure log again.
    lastWriteFailed = problem.has_value();
    return !problem;
}

const nlohmann::json& RequireMember(const nlohmann::json& object, const char* key,
                                    bool (nlohmann::json::*isRightType)() const, const char* typeName)
{
    // On JSON that is not an object, find gives end(), so an array or a number is reported as a
    // missing member.
    const auto found = object.find(key);
    if (found == object.end())
        throw RecordDamage{std::string("\"") + key + "\" is missing"};
    if (!((*found).*isRightType)())
        throw RecordDamage{std::string("\"") + key + "\" must be " + typeName + ", got " + found->dump()};
    return *found;
}

} // namespace moonbrew
