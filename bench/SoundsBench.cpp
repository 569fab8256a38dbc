#include "audio/Sounds.h"

#include <benchmark/benchmark.h>

#include <string>

namespace moonbrew
{
namespace
{

// What a run that plays every sound pays: registration and the synthesis of every clip.
void BM_SynthesiseAllClips(benchmark::State& state)
{
    for (auto _ : state)
    {
        AudioLibrary library;
        RegisterSounds(library);
        for (const std::string& name : library.Names())
        {
            benchmark::DoNotOptimize(library.Samples(name).samples.data());
        }
    }
}
BENCHMARK(BM_SynthesiseAllClips)->Unit(benchmark::kMillisecond);

// What a headless run pays: registration only, no synthesis.
void BM_RegisterSounds(benchmark::State& state)
{
    for (auto _ : state)
    {
        AudioLibrary library;
        RegisterSounds(library);
        benchmark::DoNotOptimize(library.Clip("music_menu").length);
    }
}
BENCHMARK(BM_RegisterSounds)->Unit(benchmark::kMicrosecond);

// Each clip on its own: the hitch the first play of that clip costs.
void BM_SynthesiseClip(benchmark::State& state, const std::string& name)
{
    for (auto _ : state)
    {
        AudioLibrary library;
        RegisterSounds(library);
        benchmark::DoNotOptimize(library.Samples(name).samples.data());
    }
}

const bool kEachClipRegistered = []
{
    AudioLibrary library;
    RegisterSounds(library);
    for (const std::string& name : library.Names())
    {
        benchmark::RegisterBenchmark(("BM_SynthesiseClip/" + name).c_str(), BM_SynthesiseClip, name)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
} // namespace moonbrew
