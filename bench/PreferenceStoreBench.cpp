#include "platform/Log.h"
#include "platform/PreferenceStore.h"

#include <benchmark/benchmark.h>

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

// One durable write: a transaction committed and synced to the store file.
void DurableSetIntToFile(benchmark::State& state)
{
    std::random_device entropy;
    const auto folder =
        std::filesystem::temp_directory_path() / ("moonbrew-bench-" + std::to_string(entropy()));
    std::filesystem::create_directories(folder);
    {
        Log log;
        log.SetEchoToStderr(false);
        const auto store = PreferenceStore::Open(folder / "preferences.sqlite3", log);
        std::int32_t value = 0;
        for (auto _ : state)
        {
            store->SetInt("coins", ++value);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(DurableSetIntToFile)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moonbrew
