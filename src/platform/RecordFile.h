#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace moonbrew
{

class Log;

// What a record's reader throws when a file parses as JSON but does not hold
// a record: the reason goes into the log line.
struct RecordDamage
{
    std::string reason;
};

// The member `key` of a record's JSON object, of the type `isRightType`
// checks (named `typeName` in the reason); throws RecordDamage otherwise.
const nlohmann::json& RequireMember(const nlohmann::json& object, const char* key,
                                    bool (nlohmann::json::*isRightType)() const, const char* typeName);

// A small record the program keeps in its data folder as a JSON file (the ad
// network's, the store's). Every write is atomic: a temporary file beside the
// record, flushed to the disk, renamed over it, so that a crash leaves the old
// record or the new one, never half of one. A damaged file is never lost: it
// is moved aside under a name of its own with one log line, as the preference
// store does, and reads as no record; when it cannot be moved, nothing is
// written over it in this run.
class RecordFile
{
public:
    // `what` names the record in log lines ("ad record").
    RecordFile(std::filesystem::path path, std::string what, Log& log);

    using Parse = std::function<void(const nlohmann::json&)>;

    // Reads the record and hands it to `parse`, which throws RecordDamage when
    // the JSON is not a record. False when there is no record: absent, or
    // damaged (moved aside and logged).
    bool Read(const Parse& parse);

    // Writes the record atomically. A run of failed writes is logged once.
    bool Write(const nlohmann::json& record);

    // False when a damaged file could not be moved aside.
    bool Writable() const { return writable; }
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
    std::string what;
    Log& log;
    bool writable = true;
    bool lastWriteFailed = false;
};

// Whether anything, even a dangling link, stands at `path`.
bool IsTaken(const std::filesystem::path& path);

// An unused name beside `file` for a damaged copy: "<file>.damaged-<UTC stamp>",
// with "-2", "-3" ... added when that is taken.
std::filesystem::path UnusedDamagedName(const std::filesystem::path& file);

// Writes `text` to a temporary file beside `file`, flushes it to the disk and
// renames it over `file`. Returns the problem, if any.
std::optional<std::string> WriteAtomically(const std::filesystem::path& file, const std::string& text);

} // namespace moonbrew
