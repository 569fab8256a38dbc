#include "platform/PreferenceStore.h"
#include "platform/RecordFile.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <ctime>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace moonbrew
{

namespace fs = std::filesystem;

struct SqliteConnection
{
    struct Closer
    {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };

    // Statements are declared after the database so they are finalized before it closes.
    std::unique_ptr<sqlite3, Closer> db;
    std::unique_ptr<sqlite3_stmt, Closer> upsert;
    std::unique_ptr<sqlite3_stmt, Closer> deleteAll;
};

namespace
{

using Statement = std::unique_ptr<sqlite3_stmt, SqliteConnection::Closer>;
using Cache = PreferenceStore::Cache;

// Bump when the table changes, so an older or newer file is recognised instead of misread.
constexpr int kSchemaVersion = 1;
constexpr const char* kCreateTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)";
constexpr const char* kUpsert = "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)";
constexpr const char* kDeleteAll = "DELETE FROM prefs";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
// Another process (a second copy of the game) may hold the file for a moment.
constexpr int kBusyTimeoutMs = 2000;

// The codes in the type column. They are on players' disks: never renumber them.
constexpr int kIntCode = 0;
constexpr int kFloatCode = 1;
constexpr int kStringCode = 2;

// An SQLite call failed; code is the extended result code.
struct SqlError
{
    int code;
    std::string message;
};

// The file is not a store this program can read.
struct Damage
{
    std::string reason;
};

bool MeansDamage(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_CANTOPEN;
}

Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    const int code = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    Statement owned(statement);
    if (code != SQLITE_OK)
    {
        throw SqlError{code, sqlite3_errmsg(db)};
    }
    return owned;
}

void ForEachRow(sqlite3* db, sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& onRow)
{
    for (;;)
    {
        const int code = sqlite3_step(statement);
        if (code == SQLITE_DONE)
        {
            return;
        }
        if (code != SQLITE_ROW)
        {
            throw SqlError{code, sqlite3_errmsg(db)};
        }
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
    {
        return;
    }
    SqlError error{code, message != nullptr ? message : sqlite3_errstr(code)};
    sqlite3_free(message);
    throw error;
}

void CheckIntegrity(sqlite3* db)
{
    // Only the first problem is needed for the log line.
    const Statement statement = Prepare(db, "PRAGMA integrity_check(1)");
    std::string verdict;
    ForEachRow(db, statement.get(), [&](sqlite3_stmt* row) { verdict = ColumnText(row, 0); });
    if (verdict != "ok")
    {
        throw Damage{"integrity check failed: " + verdict};
    }
}

void CheckTableShape(sqlite3* db)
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
    if (found != expected)
    {
        throw Damage{"the prefs table has the wrong shape"};
    }
}

std::optional<PrefValue> DecodeValue(sqlite3_stmt* row)
{
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER)
    {
        return std::nullopt;
    }
    const std::int64_t typeCode = sqlite3_column_int64(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    if (typeCode == kIntCode && storage == SQLITE_INTEGER)
    {
        const std::int64_t value = sqlite3_column_int64(row, 2);
        if (value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max())
        {
            return std::nullopt;
        }
        return PrefValue(static_cast<std::int32_t>(value));
    }
    // SQLite stores a NaN as NULL.
    if (typeCode == kFloatCode && storage == SQLITE_NULL)
    {
        return PrefValue(std::numeric_limits<float>::quiet_NaN());
    }
    if (typeCode == kFloatCode && storage == SQLITE_FLOAT)
    {
        const double value = sqlite3_column_double(row, 2);
        if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        {
            return std::nullopt;
        }
        return PrefValue(static_cast<float>(value));
    }
    if (typeCode == kStringCode && storage == SQLITE_TEXT)
    {
        return PrefValue(ColumnText(row, 2));
    }
    return std::nullopt;
}

Cache LoadEntries(sqlite3* db)
{
    Cache cache;
    const Statement statement = Prepare(db, kSelectAll);
    ForEachRow(db, statement.get(),
               [&](sqlite3_stmt* row)
               {
                   const std::string key = ColumnText(row, 0);
                   std::optional<PrefValue> value = DecodeValue(row);
                   if (sqlite3_column_type(row, 0) != SQLITE_TEXT || !value)
                   {
                       throw Damage{"the entry '" + key + "' has a bad type or value"};
                   }
                   cache.emplace(key, std::move(*value));
               });
    return cache;
}

// Reads everything and checks it without writing to the file, so a damaged file is moved aside as it was
// found. Returns nullopt for a database with nothing in it yet, which is made into a store in place.
std::optional<Cache> Inspect(sqlite3* db)
{
    CheckIntegrity(db);
    const std::int64_t version = QueryInteger(db, "PRAGMA user_version");
    const std::int64_t objects = QueryInteger(db, "SELECT count(*) FROM sqlite_master");
    if (version == 0 && objects == 0)
    {
        return std::nullopt;
    }
    if (version != kSchemaVersion)
    {
        throw Damage{"schema version " + std::to_string(version) + ", expected " +
                     std::to_string(kSchemaVersion)};
    }
    CheckTableShape(db);
    return LoadEntries(db);
}

enum class Verdict
{
    Usable,
    Damaged,
    Unavailable
};

struct Attempt
{
    Verdict verdict = Verdict::Unavailable;
    std::string reason;
    std::unique_ptr<SqliteConnection> connection;
    Cache cache;
};

std::unique_ptr<SqliteConnection> Connect(const std::string& name, int flags)
{
    auto connection = std::make_unique<SqliteConnection>();
    sqlite3* db = nullptr;
    const int code = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    connection->db.reset(db);
    if (code != SQLITE_OK)
    {
        throw SqlError{code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code)};
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return connection;
}

void MakeReadyForWrites(SqliteConnection& connection, bool needsSchema)
{
    sqlite3* db = connection.db.get();
    // WAL makes each commit one append and one sync; FULL makes that sync happen before the write returns.
    Execute(db, "PRAGMA journal_mode = WAL");
    Execute(db, "PRAGMA synchronous = FULL");
    if (needsSchema)
    {
        const std::string schema = std::string("BEGIN IMMEDIATE;") + kCreateTable +
                                   ";PRAGMA user_version = " + std::to_string(kSchemaVersion) + ";COMMIT;";
        Execute(db, schema.c_str());
    }
    connection.upsert = Prepare(db, kUpsert);
    connection.deleteAll = Prepare(db, kDeleteAll);
}

Attempt TryOpen(const std::string& name, int flags)
{
    Attempt attempt;
    try
    {
        attempt.connection = Connect(name, flags);
        sqlite3* db = attempt.connection->db.get();
        std::optional<Cache> cache = Inspect(db);
        const bool needsSchema = !cache;
        // Kept even when the file turns out to be unwritable, so the run still sees the player's entries.
        attempt.cache = cache ? std::move(*cache) : Cache();
        if (sqlite3_db_readonly(db, "main") == 1)
        {
            attempt.connection.reset();
            attempt.reason = "the file is read-only";
            return attempt;
        }
        MakeReadyForWrites(*attempt.connection, needsSchema);
        attempt.verdict = Verdict::Usable;
    }
    catch (const Damage& damage)
    {
        attempt = Attempt{Verdict::Damaged, damage.reason, nullptr, {}};
    }
    catch (const SqlError& error)
    {
        // The connection is closed here, before the caller may move the file.
        attempt.connection.reset();
        attempt.verdict = MeansDamage(error.code) ? Verdict::Damaged : Verdict::Unavailable;
        attempt.reason = error.message;
    }
    return attempt;
}

bool IsTaken(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// SQLite's companion files travel with the file they belong to: a journal left beside a fresh store would be
// replayed into it.
constexpr const char* kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

std::optional<std::string> MoveAside(const fs::path& file, const fs::path& target)
{
    std::error_code error;
    fs::rename(file, target, error);
    if (error)
    {
        return error.message();
    }
    for (const char* suffix : kCompanionSuffixes)
    {
        const fs::path companion = file.string() + suffix;
        if (IsTaken(companion))
        {
            fs::rename(companion, target.string() + suffix, error);
        }
        if (error)
        {
            return "cannot move " + companion.string() + ": " + error.message();
        }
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
    {
        return sqlite3_bind_int(statement, index, *number);
    }
    if (const auto* real = std::get_if<float>(&value))
    {
        // Widening to double is exact, so narrowing on load gives back the same float.
        return sqlite3_bind_double(statement, index, static_cast<double>(*real));
    }
    const std::string& text = std::get<std::string>(value);
    return sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Binds one entry to the upsert statement. The bound text stays in the cache, which outlives the step.
bool BindEntry(sqlite3_stmt* upsert, const std::string& key, const PrefValue& value)
{
    const int keyCode = sqlite3_bind_text64(upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    const int typeCode = sqlite3_bind_int(upsert, 2, TypeCode(value));
    const int valueCode = BindValue(upsert, 3, value);
    return keyCode == SQLITE_OK && typeCode == SQLITE_OK && valueCode == SQLITE_OK;
}

// In WAL mode SQLite keeps writing to a store file that was deleted or renamed under it, and those writes
// would be lost; so that is checked first and counts as a failed write.
bool FileHasMoved(sqlite3* db)
{
    int moved = 0;
    return sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

// Steps a write statement once and readies it for reuse; returns the error, if any.
std::optional<std::string> RunWrite(sqlite3* db, sqlite3_stmt* statement)
{
    if (FileHasMoved(db))
    {
        sqlite3_clear_bindings(statement);
        return "the store file was removed or moved";
    }
    const int code = sqlite3_step(statement);
    std::optional<std::string> error;
    if (code != SQLITE_DONE)
    {
        error = sqlite3_errmsg(db);
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return error;
}

std::optional<std::string> SaveEntry(sqlite3* db, sqlite3_stmt* upsert, const std::string& key,
                                     const PrefValue& value)
{
    if (!BindEntry(upsert, key, value))
    {
        sqlite3_clear_bindings(upsert);
        return sqlite3_errmsg(db);
    }
    return RunWrite(db, upsert);
}

PrefType TypeOf(const PrefValue& value)
{
    constexpr PrefType types[] = {PrefType::Int, PrefType::Float, PrefType::String};
    return types[value.index()];
}

template <typename T> T Find(const Cache& cache, std::string_view key, T fallback)
{
    const auto found = cache.find(key);
    if (found == cache.end())
    {
        return fallback;
    }
    const T* value = std::get_if<T>(&found->second);
    return value != nullptr ? *value : fallback;
}

} // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const fs::path& file, Log& log)
{
    const std::string name = file.string();
    const std::string inMemory = "; keeping preferences in memory for this run";
    if (IsTaken(file))
    {
        Attempt existing = TryOpen(name, SQLITE_OPEN_READWRITE);
        if (existing.verdict == Verdict::Usable)
        {
            return std::unique_ptr<PreferenceStore>(
                new PreferenceStore(log, name, std::move(existing.connection), std::move(existing.cache)));
        }
        if (existing.verdict == Verdict::Unavailable)
        {
            log.Error("cannot open preference store '" + name + "' (" + existing.reason + ")" + inMemory);
            auto store = InMemory(log);
            store->cache = std::move(existing.cache);
            return store;
        }
        const fs::path target = UnusedDamagedName(file);
        if (const auto error = MoveAside(file, target))
        {
            log.Error("preference store '" + name + "' is damaged (" + existing.reason +
                      ") and cannot be moved aside (" + *error + ")" + inMemory);
            return InMemory(log);
        }
        log.Error("preference store '" + name + "' is damaged (" + existing.reason +
                  "); moved it aside to '" + target.string() + "' and started a fresh store");
    }

    std::error_code ignored;
    if (file.has_parent_path())
    {
        fs::create_directories(file.parent_path(), ignored);
    }
    Attempt fresh = TryOpen(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (fresh.verdict != Verdict::Usable)
    {
        log.Error("cannot create preference store '" + name + "' (" + fresh.reason + ")" + inMemory);
        return InMemory(log);
    }
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(log, name, std::move(fresh.connection), {}));
}

std::unique_ptr<PreferenceStore> PreferenceStore::InMemory(Log& log)
{
    Attempt attempt = TryOpen(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (attempt.verdict != Verdict::Usable)
    {
        // Without any database the cache alone still serves the run.
        log.Error("cannot create an in-memory preference database (" + attempt.reason + ")");
    }
    return std::unique_ptr<PreferenceStore>(
        new PreferenceStore(log, ":memory:", std::move(attempt.connection), {}));
}

PreferenceStore::PreferenceStore(Log& log, std::string description,
                                 std::unique_ptr<SqliteConnection> connection, Cache cache)
    : log(log), description(std::move(description)), connection(std::move(connection)),
      cache(std::move(cache))
{
}

PreferenceStore::~PreferenceStore() = default;

bool PreferenceStore::HasKey(std::string_view key) const
{
    return cache.find(key) != cache.end();
}

std::int32_t PreferenceStore::GetInt(std::string_view key) const
{
    return Find<std::int32_t>(cache, key, 0);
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
    Write(key, PrefValue(value));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value)
{
    Write(key, PrefValue(std::string(value)));
}

void PreferenceStore::DeleteAll()
{
    cache.clear();
    if (!connection)
    {
        return;
    }
    if (const auto error = RunWrite(connection->db.get(), connection->deleteAll.get()))
    {
        log.Error("cannot delete the preferences in '" + description + "' (" + *error +
                  "); they are gone for this run only");
    }
}

std::vector<PrefEntry> PreferenceStore::Entries() const
{
    std::vector<PrefEntry> entries;
    entries.reserve(cache.size());
    for (const auto& [key, value] : cache)
    {
        entries.push_back(PrefEntry{key, TypeOf(value), value});
    }
    return entries;
}

void PreferenceStore::Write(std::string_view key, PrefValue value)
{
    // The cache is updated first, so the game sees its value even when the disk refuses it.
    auto found = cache.find(key);
    if (found == cache.end())
    {
        found = cache.emplace(std::string(key), std::move(value)).first;
    }
    else
    {
        found->second = std::move(value);
    }
    if (!connection)
    {
        return;
    }
    if (const auto error =
            SaveEntry(connection->db.get(), connection->upsert.get(), found->first, found->second))
    {
        log.Error("cannot save preference '" + found->first + "' to '" + description + "' (" + *error +
                  "); the value is kept for this run only");
    }
}

} // namespace moonbrew
