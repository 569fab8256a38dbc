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
// disk and see every write at once. Writes are gathered frame by frame: Commit (the runtime calls it at the
// end of every frame, at a scene change and when the window loses focus) hands everything written since the
// last one to a writer thread, which stores it in one durable transaction (WAL journal, synchronous=FULL).
// So a frame's writes reach the disk together or not at all, in the order written, and the frame never waits
// on the disk. A write the disk refuses is kept and tried again; the game sees its values for the rest of the
// run. Destroying the store (a clean exit) waits until everything written is on the disk.
//
// Opening keeps every value that can be read: a row that cannot is skipped with one log line; a damaged file
// is moved aside and its readable values carried into a fresh store; a file of a newer schema, or one that
// can be read but not written, is read and never written to, and the run plays on in memory.
class PreferenceStore
{
public:
    // Opens (or creates) the store file; see above for what happens to a file that cannot be used as it is.
    static std::unique_ptr<PreferenceStore> Open(const std::filesystem::path& file, Log& log);
    // A store that saves nothing.
    static std::unique_ptr<PreferenceStore> InMemory(Log& log);

    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    ~PreferenceStore();

    bool HasKey(std::string_view key) const;
    // Each getter gives 0, 0.0 or "" when the key is absent or holds another type.
    std::int32_t GetInt(std::string_view key) const;
    // The integer under the key, or `fallback` when the key is absent: what the
    // saved state's table says an absent key means. A value of another type
    // still reads as 0.
    std::int32_t GetInt(std::string_view key, std::int32_t fallback) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;

    // Each setter replaces whatever the key held, of any type. A float that is not finite is refused with a
    // log line: stored, it would read as absent.
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Stores several values in one transaction and waits until it is on the disk: after a crash the disk
    // holds every one of them or none. False when the disk refused it (logged; the values are kept for the
    // run and tried again). A store that saves nothing has nothing to wait for: true.
    using Values = std::vector<std::pair<std::string, PrefValue>>;
    bool SetBatch(const Values& values);
    void DeleteAll();

    // All entries, sorted by key in byte order.
    std::vector<PrefEntry> Entries() const;
    // Counts the changes to the values held: every set and DeleteAll. A reader
    // that keeps what it read needs to read again only when this has moved.
    std::uint64_t Changes() const { return changes; }

    // Ends the current transaction: the writes since the last Commit go to the writer together. Never waits.
    void Commit();
    // Commits and waits until everything written so far is on the disk, or has failed once more.
    void Flush();
    // False when this run's progress cannot be saved (the store lives in memory only).
    bool Saves() const { return writer != nullptr; }

    // The in-memory copy of every entry, which all reads use.
    using Cache = std::map<std::string, PrefValue, std::less<>>;

    // What one transaction stores: optionally everything deleted first, then each key's latest value.
    struct Batch
    {
        bool clearFirst = false;
        Cache sets;

        bool Empty() const { return !clearFirst && sets.empty(); }
        // This batch followed by a newer one, as one.
        void Then(Batch newer);
    };

    class Writer;

private:
    PreferenceStore(Log& log, std::unique_ptr<Writer> writer, Cache cache);

    void Write(std::string_view key, PrefValue value);
    void LogReports();

    Log& log;
    std::unique_ptr<Writer> writer; // null when nothing is saved
    Cache cache;
    Batch pending; // written since the last Commit
    std::uint64_t changes = 0;
};

} // namespace moonbrew
