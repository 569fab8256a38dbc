// The lab with a stock of 100,000 items (the largest berry pack bought two
// hundred times over) against the same lab empty, measured in one run: the
// time to open it, to drop one ingredient into the cauldron (which rewrites
// the whole stock string) and to run and draw one frame. The counter
// "x_empty" is the stocked lab's time over the empty lab's.

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "content/Scenes.h"
#include "lab/GameControllerCraftingScene2.h"
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Renderer.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "shell/SceneTable.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

constexpr int kLargeStock = 100000;
constexpr int kNowhere = 99; // a scene with nothing in it

std::string Stock(int characters)
{
    std::string stock;
    for (int i = 0; i < characters; ++i)
        stock += static_cast<char>('1' + i % 6);
    return stock;
}

double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class Lab
{
public:
    explicit Lab(int stock) : stockString(Stock(stock))
    {
        log.SetEchoToStderr(false);
        prefs = PreferenceStore::InMemory(log);
        runtime = std::make_unique<Runtime>(log, *prefs, audio, device, 5);
        RegisterScenes(runtime->Loader());
        runtime->Loader().Register(kNowhere, [](Scene&) {});
    }

    // Off to an empty scene, so that an open that follows pays only for
    // itself and not for tearing down the last lab.
    void Leave() { runtime->Boot(kNowhere); }

    // The scene built, started and through its first frame.
    void Open()
    {
        prefs->SetString(keys::kSavedInventory, stockString);
        runtime->Boot(scenes::kLab);
        Frame();
    }
    void Frame() { runtime->Frame(HeadlessDriver::kFrame); }
    Scene& Active() { return *runtime->ActiveScene(); }

    // A flick of the top item of the first cell into the cauldron, in one
    // frame. An empty lab has nothing to drop: the same frame with the same
    // pointer events, landing nowhere.
    void Drop()
    {
        auto& gc = *Active().FindByName("LabController")->Get<GameControllerCraftingScene2>();
        if (gc.numberOfIngredients == gc.ingredientsNeeded)
        {
            gc.numberOfIngredients = 0;
            gc.ingredients.clear();
        }
        const Vec2 cell = Active().ScreenPointOf(*Active().FindByName("InventoryBox")->Child(0)).value();
        const Vec2 pot = Active().ScreenPointOf(*Active().FindByName("Cauldron")).value();
        Input& input = runtime->PlayerInput();
        input.Queue({InputEvent::Kind::PointerDown, cell, {}});
        input.Queue({InputEvent::Kind::PointerMove, pot, {}});
        input.Queue({InputEvent::Kind::PointerUp, pot, {}});
        Frame();
    }

    // Makes every picture and text once, as the first shown frame does.
    OffscreenCanvas& Canvas()
    {
        if (!canvas)
        {
            canvas = std::make_unique<OffscreenCanvas>(log);
            canvas->Draw(Active());
        }
        return *canvas;
    }

private:
    std::string stockString;
    Log log;
    std::unique_ptr<PreferenceStore> prefs;
    AudioLibrary audio;
    SilentAudioDevice device;
    std::unique_ptr<Runtime> runtime;
    std::unique_ptr<OffscreenCanvas> canvas;
};

void Report(benchmark::State& state, double stocked, double empty)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["stocked_ms"] = 1000.0 * stocked / n;
    state.counters["empty_ms"] = 1000.0 * empty / n;
    state.counters["x_empty"] = empty > 0.0 ? stocked / empty : 0.0;
}

void LabOpen(benchmark::State& state)
{
    Lab stocked(kLargeStock);
    Lab empty(0);
    double ours = 0.0;
    double floor = 0.0;
    for (auto _ : state)
    {
        stocked.Leave();
        empty.Leave();
        ours += SecondsOf([&] { stocked.Open(); });
        floor += SecondsOf([&] { empty.Open(); });
    }
    Report(state, ours, floor);
}
BENCHMARK(LabOpen)->Unit(benchmark::kMillisecond)->Iterations(30);

void LabDropOneIngredient(benchmark::State& state)
{
    Lab stocked(kLargeStock);
    Lab empty(0);
    stocked.Open();
    empty.Open();
    double ours = 0.0;
    double floor = 0.0;
    for (auto _ : state)
    {
        ours += SecondsOf([&] { stocked.Drop(); });
        floor += SecondsOf([&] { empty.Drop(); });
    }
    Report(state, ours, floor);
}
BENCHMARK(LabDropOneIngredient)->Unit(benchmark::kMillisecond);

void LabFrame(benchmark::State& state)
{
    Lab stocked(kLargeStock);
    Lab empty(0);
    stocked.Open();
    empty.Open();
    OffscreenCanvas& stockedCanvas = stocked.Canvas();
    OffscreenCanvas& emptyCanvas = empty.Canvas();
    double ours = 0.0;
    double floor = 0.0;
    for (auto _ : state)
    {
        ours += SecondsOf(
            [&]
            {
                stocked.Frame();
                stockedCanvas.Draw(stocked.Active());
            });
        floor += SecondsOf(
            [&]
            {
                empty.Frame();
                emptyCanvas.Draw(empty.Active());
            });
    }
    Report(state, ours, floor);
}
BENCHMARK(LabFrame)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace moonbrew
