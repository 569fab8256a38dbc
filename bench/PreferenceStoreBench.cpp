#include "platform/Log.h"
#include "platform/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace moonbrew
{
namespace
{

constexpr int kKeys = 200;

std::unique_ptr<PreferenceStore> FilledStore(Log& log)
{
    auto store = PreferenceStore::InMemory(log);
    for (int i = 0; i < kKeys; ++i)
    {
        store->SetInt("int" + std::to_string(i), i);
        store->SetString("string" + std::to_string(i), std::string(64, 'x'));
    }
    return store;
}

// What a frame that reads a few keys pays for each.
void GetIntFromCache(benchmark::State& state)
{
    Log log;
    log.SetEchoToStderr(false);
    const auto store = FilledStore(log);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(store->GetInt("int137"));
    }
}
BENCHMARK(GetIntFromCache);

void GetStringFromCache(benchmark::State& state)
{
    Log log;
    log.SetEchoToStderr(false);
    const auto store = FilledStore(log);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(store->GetString("string137"));
    }
}
BENCHMARK(GetStringFromCache);

// A store file in a folder of its own, removed afterwards.
class BenchFolder
{
public:
    BenchFolder()
        : path(std::filesystem::temp_directory_path() /
               ("moonbrew-bench-" + std::to_string(std::random_device{}())))
    {
        std::filesystem::create_directories(path);
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path Store() const { return path / "preferences.sqlite3"; }

private:
    std::filesystem::path path;
};

// What the end of a run writes in its frame.
void WriteEndOfRun(PreferenceStore& store, std::int32_t run)
{
    store.SetFloat("bestScore", static_cast<float>(run * 10));
    store.SetString("savedInventory", std::string(static_cast<std::size_t>(run % 200), '1'));
    store.SetInt("totalBerries", run);
    store.SetInt("totalDistance", run * 10);
    store.SetInt("totalRareBerries", run / 4);
    store.SetInt("totalPlays", run);
}

// The end of a run written over and over, each time handed over by `handOver`.
template <void (PreferenceStore::*handOver)()>
void EndOfRun(benchmark::State& state)
{
    BenchFolder folder;
    Log log;
    log.SetEchoToStderr(false);
    const auto store = PreferenceStore::Open(folder.Store(), log);
    std::int32_t run = 0;
    for (auto _ : state)
    {
        WriteEndOfRun(*store, ++run);
        ((*store).*handOver)();
    }
}

// What the frame itself pays for the end of a run: the writes and handing them to the writer thread.
void EndOfRunOnTheFramesPath(benchmark::State& state)
{
    EndOfRun<&PreferenceStore::Commit>(state);
}
BENCHMARK(EndOfRunOnTheFramesPath)->Unit(benchmark::kMicrosecond);

// The end of a run until it is on the disk: one transaction, committed and synced.
void EndOfRunDurable(benchmark::State& state)
{
    EndOfRun<&PreferenceStore::Flush>(state);
}
BENCHMARK(EndOfRunDurable)->Unit(benchmark::kMicrosecond);

// The floor: bare SQLite storing the same six values in one synced WAL transaction.
void EndOfRunDurableBareSqlite(benchmark::State& state)
{
    BenchFolder folder;
    sqlite3* db = nullptr;
    sqlite3_open(folder.Store().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;"
                 "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* upsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1, &upsert,
                       nullptr);
    const auto put = [upsert](const char* key, int type, auto bind)
    {
        sqlite3_bind_text(upsert, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(upsert, 2, type);
        bind();
        sqlite3_step(upsert);
        sqlite3_reset(upsert);
    };
    std::int32_t run = 0;
    for (auto _ : state)
    {
        ++run;
        const std::string inventory(static_cast<std::size_t>(run % 200), '1');
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        put("bestScore", 1, [&] { sqlite3_bind_double(upsert, 3, run * 10.0); });
        put("savedInventory", 2,
            [&] {
                sqlite3_bind_text(upsert, 3, inventory.c_str(), static_cast<int>(inventory.size()),
                                  SQLITE_STATIC);
            });
        put("totalBerries", 0, [&] { sqlite3_bind_int(upsert, 3, run); });
        put("totalDistance", 0, [&] { sqlite3_bind_int(upsert, 3, run * 10); });
        put("totalRareBerries", 0, [&] { sqlite3_bind_int(upsert, 3, run / 4); });
        put("totalPlays", 0, [&] { sqlite3_bind_int(upsert, 3, run); });
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(upsert);
    sqlite3_close(db);
}
BENCHMARK(EndOfRunDurableBareSqlite)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moonbrew
