#pragma once

#include "platform/Log.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace moonbrew
{

// The open database and its prepared statements; defined beside the store so SQLite stays out of this header.
struct SqliteConnection;

enum class PrefType
{
    Int,
    Float,
    String
};

using PrefValue = std::variant<std::int32_t, float, std::string>;

struct PrefEntry
{
    std::string key;
    PrefType type;
    PrefValue value;
};

// The game's persistent key/value store, on SQLite. All entries are held in memory, so reads never touch the
// disk; each write is one durable transaction (WAL journal, synchronous=FULL) that has reached the disk when
// the call returns. A write that fails at run time is logged and the new value is still kept in memory, so
// the game sees what it wrote for the rest of the run.
class PreferenceStore
{
public:
    // Opens (or creates) the store file. A damaged or unreadable file is moved aside to
    // "<file>.damaged-<UTC yyyymmddThhmmss>[-N]" with one error line naming both paths, and a fresh store is
    // made in its place. When no store file can be used at all, the store lives in memory for this run.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file, Log& log);
    static std::unique_ptr<PreferenceStore> InMemory(Log& log);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    bool HasKey(std::string_view key) const;
    // Each getter gives 0, 0.0 or "" when the key is absent or holds another type.
    std::int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    // Each setter replaces whatever the key held, of any type.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Stores several values in one transaction: after a crash the disk holds every one of them or none.
    // False when the disk refused them (logged; the values are still kept for this run).
    using Batch = std::vector<std::pair<std::string, PrefValue>>;
    bool SetBatch(const Batch& values);
    void DeleteAll();

    // All entries, sorted by key in byte order.
    std::vector<PrefEntry> Entries() const;

    // The in-memory copy of every entry, which all reads use.
    using Cache = std::map<std::string, PrefValue, std::less<>>;

private:
    PreferenceStore(Log& log, std::string description, std::unique_ptr<SqliteConnection> connection,
                    Cache cache);

    void Write(std::string_view key, PrefValue value);

    Log& log;
    const std::string description;
    std::unique_ptr<SqliteConnection>
        connection; // null only when not even an in-memory database could be made
    Cache cache;
};

} // namespace moonbrew
