#include "platform/PreferenceStore.h"
#include "platform/RecordFile.h"

#include <sqlite3.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>

namespace moonbrew
{

namespace fs = std::filesystem;

// The SQLite handles' deleter. Outside the anonymous namespace, since PreferenceStore::Writer, which the
// header declares, holds such handles.
struct PreferenceStoreCloser
{
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

namespace
{

using Database = std::unique_ptr<sqlite3, PreferenceStoreCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, PreferenceStoreCloser>;
using Cache = PreferenceStore::Cache;
using Batch = PreferenceStore::Batch;

// Bump when the table changes, so an older or newer file is recognised instead of misread.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// Another program may hold the file for a moment. Only the start and the writer thread ever wait for it.
constexpr int kBusyTimeoutMs = 1000;
// How long the writer waits before it tries a refused write again.
constexpr auto kRetryDelay = std::chrono::seconds(2);

// The codes in the type column. They are on players' disks: never renumber them.
constexpr int kIntCode = 0;
constexpr int kFloatCode = 1;
constexpr int kStringCode = 2;

const std::string kNotSaved = "; progress cannot be saved in this run";

// An SQLite call failed; code is the extended result code.
struct SqlError
{
    int code;
    std::string message;
};

// A file that is damaged (as opposed to one that cannot be reached): it is moved aside.
bool MeansDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    Statement owned(statement);
    if (code != SQLITE_OK)
        throw SqlError{code, sqlite3_errmsg(db)};
    return owned;
}

void ForEachRow(sqlite3* db, sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& onRow)
{
    for (;;)
    {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
            return;
        if (code != SQLITE_ROW)
            throw SqlError{code, sqlite3_errmsg(db)};
        onRow(statement);
    }
}

std::string ColumnText(sqlite3_stmt* row, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text == nullptr ? std::string()
                           : std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)));
}

std::int64_t QueryInteger(sqlite3* db, const char* sql)
{
    const Statement statement = Prepare(db, sql);
    std::int64_t result = 0;
    ForEachRow(db, statement.get(), [&](sqlite3_stmt* row) { result = sqlite3_column_int64(row, 0); });
    return result;
}

void Execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int code = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (code == SQLITE_OK)
        return;
    SqlError error{code, message != nullptr ? message : sqlite3_errstr(code)};
    sqlite3_free(message);
    throw error;
}

// The first problem the integrity check finds, if any.
std::optional<std::string> IntegrityProblem(sqlite3* db)
{
    const Statement statement = Prepare(db, "PRAGMA integrity_check(1)");
    std::string verdict;
    ForEachRow(db, statement.get(), [&](sqlite3_stmt* row) { verdict = ColumnText(row, 0); });
    if (verdict == "ok")
        return std::nullopt;
    return "integrity check failed: " + verdict;
}

bool HasOurTable(sqlite3* db)
{
    struct Column
    {
        std::string name;
        std::string type;
        std::int64_t primaryKey;
        bool operator==(const Column&) const = default;
    };
    const std::vector<Column> expected = {{"key", "TEXT", 1}, {"type", "INTEGER", 0}, {"value", "", 0}};
    std::vector<Column> found;
    const Statement statement = Prepare(db, "PRAGMA table_info(prefs)");
    ForEachRow(db, statement.get(),
               [&](sqlite3_stmt* row) {
                   found.push_back({ColumnText(row, 1), ColumnText(row, 2), sqlite3_column_int64(row, 5)});
               });
    return found == expected;
}

// A row's value, or why it cannot be read.
std::variant<PrefValue, std::string> DecodeValue(sqlite3_stmt* row)
{
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT)
        return std::string("a key that is not text");
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER)
        return std::string("a type that is not a number");
    const std::int64_t typeCode = sqlite3_column_int64(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    if (typeCode == kIntCode && storage == SQLITE_INTEGER)
    {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
            return "an integer out of range (" + std::to_string(value) + ")";
        return PrefValue(static_cast<std::int32_t>(value));
    }
    if (typeCode == kFloatCode && (storage == SQLITE_FLOAT || storage == SQLITE_NULL))
    {
        // SQLite stores a NaN as NULL. A value that is not finite, or beyond a float, cannot be a score.
        const double value = sqlite3_column_double(row, 2);
        if (storage == SQLITE_NULL || !std::isfinite(value) || std::fabs(value) > FLT_MAX)
            return std::string("a float that is not finite");
        return PrefValue(static_cast<float>(value));
    }
    if (typeCode == kStringCode && storage == SQLITE_TEXT)
        return PrefValue(ColumnText(row, 2));
    if (typeCode != kIntCode && typeCode != kFloatCode && typeCode != kStringCode)
        return "an unknown type (" + std::to_string(typeCode) + ")";
    return std::string("a value of the wrong kind");
}

// What a look at a file found.
struct Inspection
{
    bool empty = false; // a database with nothing in it yet: made into a store in place
    std::optional<std::string> damage;
    std::optional<std::int64_t> newerVersion;
    Cache cache;                      // every entry that can be read
    std::vector<std::string> skipped; // the rows that cannot, described
};

// Reads every row that can be read. In a damaged file the scan may stop part way; what was read is kept.
void ReadRows(sqlite3* db, Inspection& found)
{
    const Statement statement = Prepare(db, kSelectAll);
    try
    {
        ForEachRow(db, statement.get(),
                   [&](sqlite3_stmt* row)
                   {
                       // Decoded first: reading a column as text changes the type SQLite reports for it.
                       auto value = DecodeValue(row);
                       const std::string key = ColumnText(row, 0);
                       if (auto* problem = std::get_if<std::string>(&value))
                           found.skipped.push_back("'" + Printable(key) + "' (" + *problem + ")");
                       else
                           found.cache.insert_or_assign(key, std::move(std::get<PrefValue>(value)));
                   });
    }
    catch (const SqlError& error)
    {
        if (!found.damage && !MeansDamage(error.code))
            throw;
        if (!found.damage)
            found.damage = error.message;
    }
}

// Reads everything and checks it without writing to the file, so a damaged file is moved aside as it was
// found.
Inspection Inspect(sqlite3* db)
{
    Inspection found;
    found.damage = IntegrityProblem(db);
    const std::int64_t version = QueryInteger(db, "PRAGMA user_version");
    const std::int64_t objects = QueryInteger(db, "SELECT count(*) FROM sqlite_master");
    if (version == 0 && objects == 0 && !found.damage)
    {
        found.empty = true;
        return found;
    }
    if (version > kSchemaVersion)
        found.newerVersion = version;
    else if (version != kSchemaVersion && !found.damage)
        found.damage =
            "schema version " + std::to_string(version) + ", expected " + std::to_string(kSchemaVersion);
    if (!HasOurTable(db))
    {
        // A newer schema may have changed the table; then nothing here can be read.
        if (!found.newerVersion && !found.damage)
            found.damage = "the prefs table has the wrong shape";
        return found;
    }
    ReadRows(db, found);
    return found;
}

Database Connect(const std::string& name, int flags, int busyTimeoutMs)
{
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Database db(raw);
    if (code != SQLITE_OK)
        throw SqlError{code, raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(code)};
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyTimeoutMs);
    return db;
}

// A copy of the file's bytes as a read-only database in memory: for a file SQLite cannot open in place
// (a read-only folder, a lock held by another program), since reading the bytes needs neither.
Database ReadCopy(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        throw SqlError{SQLITE_IOERR, "cannot read the file"};
    // The in-memory copy cannot have a write-ahead log, so the header is made to say it has none.
    constexpr std::size_t kWriteVersion = 18, kReadVersion = 19;
    if (bytes.size() > kReadVersion && bytes[kWriteVersion] == 2 && bytes[kReadVersion] == 2)
        bytes[kWriteVersion] = bytes[kReadVersion] = 1;
    Database db = Connect(":memory:", SQLITE_OPEN_READWRITE, 0);
    auto* buffer = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() + 1));
    if (buffer == nullptr)
        throw SqlError{SQLITE_NOMEM, "out of memory"};
    std::memcpy(buffer, bytes.data(), bytes.size());
    const int code = sqlite3_deserialize(db.get(), "main", buffer, static_cast<sqlite3_int64>(bytes.size()),
                                         static_cast<sqlite3_int64>(bytes.size() + 1),
                                         SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
    if (code != SQLITE_OK)
        throw SqlError{code, sqlite3_errmsg(db.get())};
    return db;
}

// Makes a connection ready for the writer. Throws SqlError when the file cannot be written.
void MakeReadyForWrites(sqlite3* db, bool needsSchema)
{
    if (sqlite3_db_readonly(db, "main") == 1)
        throw SqlError{SQLITE_READONLY, "the file is read-only"};
    // WAL makes each commit one append and one sync; FULL makes that sync happen before the commit returns.
    Execute(db, "PRAGMA journal_mode = WAL");
    Execute(db, "PRAGMA synchronous = FULL");
    if (needsSchema)
    {
        const std::string schema = std::string("BEGIN IMMEDIATE;") + kCreateTable +
                                   ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
        Execute(db, schema.c_str());
    }
}

// SQLite's companion files travel with the file they belong to: a journal left beside a fresh store would be
// replayed into it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::optional<std::string> MoveAside(const fs::path& file, const fs::path& target)
{
    std::error_code error;
    fs::rename(file, target, error);
    if (error)
        return error.message();
    for (const char* suffix : kCompanionSuffixes)
    {
        const fs::path companion = file.string() + suffix;
        if (IsTaken(companion))
            fs::rename(companion, target.string() + suffix, error);
        if (error)
            return "cannot move " + companion.string() + ": " + error.message();
    }
    return std::nullopt;
}

int TypeCode(const PrefValue& value)
{
    constexpr int codes[] = {kIntCode, kFloatCode, kStringCode};
    return codes[value.index()];
}

int BindValue(sqlite3_stmt* statement, int index, const PrefValue& value)
{
    if (const auto* number = std::get_if<std::int32_t>(&value))
        return sqlite3_bind_int(statement, index, *number);
    if (const auto* real = std::get_if<float>(&value))
        // Widening to double is exact, so narrowing on load gives back the same float.
        return sqlite3_bind_double(statement, index, static_cast<double>(*real));
    const std::string& text = std::get<std::string>(value);
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Steps a write statement once and readies it for reuse.
void Step(sqlite3* db, sqlite3_stmt* statement)
{
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code != SQLITE_DONE)
        throw SqlError{code, sqlite3_errmsg(db)};
}

// In WAL mode SQLite keeps writing to a store file that was deleted or renamed under it, and those writes
// would be lost; so that is checked first and counts as a failed write.
bool FileHasMoved(sqlite3* db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

PrefType TypeOf(const PrefValue& value)
{
    constexpr PrefType types[] = {PrefType::Int, PrefType::Float, PrefType::String};
    return types[value.index()];
}

template <typename T>
T Find(const Cache& cache, std::string_view key, T fallback)
{
    const auto found = cache.find(key);
    if (found == cache.end())
        return fallback;
    const T* value = std::get_if<T>(&found->second);
    return value != nullptr ? *value : fallback;
}

std::string Joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ", ") + part;
    return text;
}

} // namespace

void PreferenceStore::Batch::Then(Batch newer)
{
    if (newer.clearFirst)
    {
        *this = std::move(newer);
        return;
    }
    for (auto& [key, value] : newer.sets)
        sets.insert_or_assign(key, std::move(value));
}

// The thread that owns the database connection and stores each handed batch in one transaction. A batch
// the disk refuses stays in the backlog, merged with whatever follows, and is tried again after a delay or
// at the next Flush. What it has to say goes back to the game thread as reports, since the log is the game
// thread's.
class PreferenceStore::Writer
{
public:
    Writer(Database database, std::string description)
        : db(std::move(database)), description(std::move(description)), upsert(Prepare(db.get(), kUpsert)),
          deleteAll(Prepare(db.get(), kDeleteAll)), thread([this] { Loop(); })
    {
    }

    ~Writer()
    {
        {
            const std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

    void Hand(Batch batch)
    {
        {
            const std::lock_guard lock(mutex);
            backlog.Then(std::move(batch));
        }
        wake.notify_all();
    }

    // Waits until the backlog is written, or an attempt begun after this call has failed.
    void Flush()
    {
        std::unique_lock lock(mutex);
        const std::uint64_t ticket = ++flushTicket;
        wake.notify_all();
        done.wait(lock, [&] { return attemptedTicket >= ticket; });
    }

    std::vector<LogLine> TakeReports()
    {
        const std::lock_guard lock(mutex);
        return std::exchange(reports, {});
    }

    // Keys whose latest value is not on the disk.
    std::size_t Unsaved()
    {
        const std::lock_guard lock(mutex);
        return backlog.sets.size() + (backlog.clearFirst ? 1 : 0);
    }

private:
    void Loop()
    {
        std::unique_lock lock(mutex);
        for (;;)
        {
            if (backlog.Empty())
            {
                attemptedTicket = flushTicket;
                done.notify_all();
                if (stop)
                    return;
                wake.wait(lock, [&] { return stop || !backlog.Empty() || flushTicket > attemptedTicket; });
                continue;
            }
            if (failing && !stop && flushTicket <= attemptedTicket)
            {
                wake.wait_for(lock, kRetryDelay, [&] { return stop || flushTicket > attemptedTicket; });
            }
            Batch batch = std::exchange(backlog, {});
            const std::uint64_t ticket = flushTicket;
            lock.unlock();
            const std::optional<std::string> error = Store(batch);
            lock.lock();
            attemptedTicket = ticket;
            if (error)
            {
                batch.Then(std::exchange(backlog, {}));
                backlog = std::move(batch);
                if (!failing)
                    reports.push_back({LogLevel::Error, "cannot save to the preference store '" +
                                                            description + "' (" + *error +
                                                            "); the game plays on and tries again"});
                failing = true;
                done.notify_all();
                if (stop)
                    return;
                continue;
            }
            if (failing)
                reports.push_back(
                    {LogLevel::Info, "saving to the preference store '" + description + "' works again"});
            failing = false;
            done.notify_all();
        }
    }

    // One transaction for the whole batch; on any failure none of it is stored.
    std::optional<std::string> Store(const Batch& batch)
    {
        sqlite3* raw = db.get();
        if (FileHasMoved(raw))
            return "the store file was removed or moved";
        try
        {
            Execute(raw, "BEGIN IMMEDIATE");
            try
            {
                if (batch.clearFirst)
                    Step(raw, deleteAll.get());
                for (const auto& [key, value] : batch.sets)
                {
                    // The bound texts stay in the batch, which outlives the step.
                    if (sqlite3_bind_text64(upsert.get(), 1, key.data(), key.size(), SQLITE_STATIC,
                                            SQLITE_UTF8) != SQLITE_OK ||
                        sqlite3_bind_int(upsert.get(), 2, TypeCode(value)) != SQLITE_OK ||
                        BindValue(upsert.get(), 3, value) != SQLITE_OK)
                    {
                        sqlite3_clear_bindings(upsert.get());
                        throw SqlError{sqlite3_errcode(raw), sqlite3_errmsg(raw)};
                    }
                    Step(raw, upsert.get());
                }
                Execute(raw, "COMMIT");
            }
            catch (const SqlError&)
            {
                sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
                throw;
            }
        }
        catch (const SqlError& error)
        {
            return error.message;
        }
        return std::nullopt;
    }

    Database db;
    const std::string description;
    // Statements are declared after the database so they are finalized before it closes.
    Statement upsert;
    Statement deleteAll;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable done;
    Batch backlog;
    bool stop = false;
    bool failing = false;
    std::uint64_t flushTicket = 0;
    std::uint64_t attemptedTicket = 0;
    std::vector<LogLine> reports;
    std::thread thread; // last, so it starts once everything it uses is there
};

namespace
{

enum class Verdict
{
    Usable,      // read, and ready for writes
    Damaged,     // to be moved aside; `found` holds what could be read
    ReadOnly,    // read, but nothing is to be written to it
    Unavailable, // cannot be written; to be read another way
};

struct Attempt
{
    Verdict verdict = Verdict::Unavailable;
    std::string reason;
    Database db;
    Inspection found;
};

Attempt TryOpen(const std::string& name, int flags)
{
    Attempt attempt;
    try
    {
        attempt.db = Connect(name, flags, kBusyTimeoutMs);
        attempt.found = Inspect(attempt.db.get());
        if (attempt.found.damage)
        {
            attempt.verdict = Verdict::Damaged;
            attempt.reason = *attempt.found.damage;
            attempt.db.reset();
            return attempt;
        }
        if (attempt.found.newerVersion)
        {
            attempt.verdict = Verdict::ReadOnly;
            attempt.reason = "it was written by a newer version of Moonbrew (schema " +
                             std::to_string(*attempt.found.newerVersion) + "), so nothing is written to it";
            attempt.db.reset();
            return attempt;
        }
        MakeReadyForWrites(attempt.db.get(), attempt.found.empty);
        attempt.verdict = Verdict::Usable;
    }
    catch (const SqlError& error)
    {
        // The connection is closed here, before the caller may move the file.
        attempt.db.reset();
        attempt.verdict = MeansDamage(error.code) ? Verdict::Damaged : Verdict::Unavailable;
        attempt.reason = error.message;
    }
    return attempt;
}

// Reads a file that cannot be written: in place if SQLite can, else from a copy of its bytes.
std::optional<Inspection> ReadWithoutWriting(const fs::path& file)
{
    for (const bool copy : {false, true})
    {
        try
        {
            const Database db = copy ? ReadCopy(file) : Connect(file.string(), SQLITE_OPEN_READONLY, 0);
            return Inspect(db.get());
        }
        catch (const SqlError&)
        {
        }
    }
    return std::nullopt;
}

void LogSkipped(Log& log, const std::string& name, const Inspection& found)
{
    if (!found.skipped.empty())
        log.Error("preference store '" + name + "': skipped " + std::to_string(found.skipped.size()) +
                  " entries that cannot be read: " + Joined(found.skipped));
}

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& file, Log& log)
{
    const std::string name = file.string();
    const auto inMemory = [&log](Cache cache)
    {
        return std::unique_ptr<PreferenceStore>(new PreferenceStore(log, nullptr, std::move(cache)));
    };
    const auto usable = [&log, &name](Database db, Cache cache)
    {
        std::unique_ptr<Writer> writer;
        try
        {
            writer = std::make_unique<Writer>(std::move(db), name);
        }
        catch (const SqlError& error)
        {
            log.Error("cannot prepare the preference store '" + name + "' for writes (" + error.message +
                      ")" + kNotSaved);
        }
        return std::unique_ptr<PreferenceStore>(
            new PreferenceStore(log, std::move(writer), std::move(cache)));
    };

    Cache carried; // the readable values of a damaged file, for the fresh store
    if (IsTaken(file))
    {
        if (access(file.c_str(), R_OK) != 0)
        {
            log.Error("cannot read the preference store '" + name + "' (" + std::strerror(errno) +
                      "); starting without it" + kNotSaved);
            return inMemory({});
        }
        Attempt existing = TryOpen(name, SQLITE_OPEN_READWRITE);
        LogSkipped(log, name, existing.found);
        switch (existing.verdict)
        {
        case Verdict::Usable:
            return usable(std::move(existing.db), std::move(existing.found.cache));
        case Verdict::ReadOnly:
            log.Error("preference store '" + name + "': " + existing.reason + kNotSaved);
            return inMemory(std::move(existing.found.cache));
        case Verdict::Unavailable:
        {
            std::optional<Inspection> found = ReadWithoutWriting(file);
            if (found && existing.found.skipped.empty())
                LogSkipped(log, name, *found);
            log.Error("cannot write to the preference store '" + name + "' (" + existing.reason + ")" +
                      (found ? "; read what it holds" : "; cannot read it either") + kNotSaved);
            return inMemory(found ? std::move(found->cache) : Cache());
        }
        case Verdict::Damaged:
            break;
        }
        carried = std::move(existing.found.cache);
        const fs::path target = UnusedDamagedName(file);
        const std::string what = "preference store '" + name + "' is damaged (" + existing.reason + ")";
        if (const auto error = MoveAside(file, target))
        {
            log.Error(what + " and cannot be moved aside (" + *error + "); read " +
                      std::to_string(carried.size()) + " values from it" + kNotSaved);
            return inMemory(std::move(carried));
        }
        log.Error(what + "; moved it aside to '" + target.string() + "' and carried its " +
                  std::to_string(carried.size()) + " readable values into a fresh store");
    }

    std::error_code ignored;
    if (file.has_parent_path())
        fs::create_directories(file.parent_path(), ignored);
    Attempt fresh = TryOpen(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (fresh.verdict != Verdict::Usable)
    {
        log.Error("cannot create preference store '" + name + "' (" + fresh.reason + ")" + kNotSaved);
        return inMemory(std::move(carried));
    }
    auto store = usable(std::move(fresh.db), {});
    if (!carried.empty())
    {
        for (auto& [key, value] : carried)
            store->Write(key, std::move(value));
        store->Flush();
    }
    return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory(Log& log)
{
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(log, nullptr, {}));
}

PreferenceStore::PreferenceStore(Log& l, std::unique_ptr<Writer> w, Cache c)
    : log(l), writer(std::move(w)), cache(std::move(c))
{
}

PreferenceStore::~PreferenceStore()
{
    if (!writer)
        return;
    Flush();
    if (const std::size_t unsaved = writer->Unsaved())
        log.Error("the last " + std::to_string(unsaved) + " changed values of this run could not be saved");
}

bool PreferenceStore::HasKey(std::string_view key) const
{
    return cache.find(key) != cache.end();
}

std::int32_t PreferenceStore::GetInt(std::string_view key) const
{
    return Find<std::int32_t>(cache, key, 0);
}

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t fallback) const
{
    return HasKey(key) ? GetInt(key) : fallback;
}

float PreferenceStore::GetFloat(std::string_view key) const
{
    return Find<float>(cache, key, 0.0f);
}

std::string PreferenceStore::GetString(std::string_view key) const
{
    return Find<std::string>(cache, key, std::string());
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value)
{
    Write(key, PrefValue(value));
}

void PreferenceStore::SetFloat(std::string_view key, float value)
{
    if (!std::isfinite(value))
    {
        log.Error("refused to store " + std::to_string(value) + " under '" + Printable(key) +
                  "': only finite numbers are kept");
        return;
    }
    Write(key, PrefValue(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value)
{
    Write(key, PrefValue(std::string(value)));
}

bool PreferenceStore::SetBatch(const Values& values)
{
    // Written between two commits, the values go to the writer in one transaction.
    for (const auto& [key, value] : values)
        Write(key, value);
    if (!writer)
        return true;
    Flush();
    return writer->Unsaved() == 0;
}

void PreferenceStore::DeleteAll()
{
    ++changes;
    cache.clear();
    if (writer)
        pending = Batch{true, {}};
}

std::vector<PrefEntry> PreferenceStore::Entries() const
{
    std::vector<PrefEntry> entries;
    entries.reserve(cache.size());
    for (const auto& [key, value] : cache)
        entries.push_back(PrefEntry{key, TypeOf(value), value});
    return entries;
}

void PreferenceStore::Write(std::string_view key, PrefValue value)
{
    ++changes;
    cache.insert_or_assign(std::string(key), value);
    if (writer)
        pending.sets.insert_or_assign(std::string(key), std::move(value));
}

void PreferenceStore::Commit()
{
    if (!writer)
        return;
    LogReports();
    if (!pending.Empty())
        writer->Hand(std::exchange(pending, {}));
}

void PreferenceStore::Flush()
{
    if (!writer)
        return;
    Commit();
    writer->Flush();
    LogReports();
}

void PreferenceStore::LogReports()
{
    for (const LogLine& report : writer->TakeReports())
        report.level == LogLevel::Error ? log.Error(report.text) : log.Info(report.text);
}

} // namespace moonbrew
