// Moonbrew: parses the command line, opens the saved state, and runs the
// game in a window or, with --headless, from a script.

#include <fstream>
#include <functional>
#include <iostream>
#include <memory>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "autopilot/Autopilot.h"
#include "content/AdVideoArt.h"
#include "content/Scenes.h"
#include "content/ServiceLooks.h"
#include "audio/Sounds.h"
#include "platform/AdService.h"
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/CommandLine.h"
#include "platform/DataDir.h"
#include "platform/HeadlessDriver.h"
#include "platform/LocalStore.h"
#include "platform/Log.h"
#include "platform/PreferenceStore.h"
#include "platform/Renderer.h"
#include "platform/Runtime.h"
#include "platform/SdlAudioDevice.h"
#include "platform/Settings.h"
#include "platform/Window.h"
#include "shell/OneTimeWipe.h"
#include "shell/SceneTable.h"

using namespace moonbrew;

namespace
{

int RunHeadless(Runtime& runtime, const CommandLine& line, const HeadlessDriver::FrameHook& frameHook)
{
    HeadlessDriver driver(runtime, std::cout, std::cerr);
    driver.SetFrameHook(frameHook);
    driver.SetScreenshot(
        [&runtime](const std::filesystem::path& file, std::string& error)
        {
            const Scene* scene = runtime.ActiveScene();
            if (!scene)
            {
                error = "no scene is running";
                return false;
            }
            return SaveScreenshot(*scene, runtime.Platform().log, file, error);
        });
    if (!line.script || *line.script == "-")
        return driver.Run(std::cin, "<stdin>");
    return driver.RunFile(*line.script);
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Pictures, their tiles and the buffers they are made in are big and
    // short-lived. Left to itself, glibc raises the size from which an
    // allocation is mapped on its own to the largest one freed so far, and
    // later ones of that size then come from the heap, which keeps their
    // pages once they are freed: the peak would hold every such buffer.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::string error;
    const auto line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line)
    {
        std::cerr << "moonbrew: " << error << "\n" << UsageText();
        return 2;
    }
    if (line->help)
    {
        std::cout << UsageText();
        return 0;
    }
    if (line->version)
    {
        std::cout << VersionText() << "\n";
        return 0;
    }

    std::filesystem::path dataDir;
    try
    {
        dataDir = ResolveDataDir(line->dataDir);
    }
    catch (const std::exception& e)
    {
        std::cerr << "moonbrew: " << e.what() << "\n";
        return 2;
    }
    Log log(LogFilePath(dataDir));
    log.Info(std::string(VersionText()) + " starting");
    // One copy to a data folder: a second would keep its own view of the saved
    // game and overwrite the first one's progress.
    const DataDirLock lock(dataDir);
    if (lock.Result() == DataDirLock::Outcome::InUse)
    {
        log.Error("the saved game in '" + dataDir.string() +
                  "' is in use by another copy of Moonbrew; quitting");
        return 1;
    }
    if (lock.Result() == DataDirLock::Outcome::Unlockable)
        log.Error("the data folder cannot be locked against a second copy: " + lock.Problem());
    Settings settings = LoadSettings(SettingsFilePath(dataDir), log);
    if (line->ads)
        settings.adMode = *line->ads;
    if (line->adGameId)
        settings.adGameId = *line->adGameId;
    if (line->store)
        settings.storeMode = *line->store;
    auto prefs = PreferenceStore::Open(PreferenceFilePath(dataDir), log);
    WipeSavedStateOnce(*prefs, log);

    AudioLibrary audio;
    RegisterSounds(audio);
    std::unique_ptr<AudioDevice> device;
    if (!line->headless)
        device = SdlAudioDevice::Open(audio, log);
    if (!device)
        device = std::make_unique<SilentAudioDevice>();

    const std::uint64_t seed = line->seed ? *line->seed : std::random_device{}();
    Runtime runtime(log, *prefs, audio, *device, seed);
    runtime.Platform().settings = settings;
    AdService ads(runtime.Platform(), settings.adMode, AdRecordFilePath(dataDir),
                  [&runtime] { return runtime.ActiveScene(); });
    ads.art = AdVideoArt();
    runtime.Platform().ads = &ads;
    LocalStore store(
        runtime.Platform(), settings.storeMode, StoreRecordFilePath(dataDir),
        [&runtime] { return runtime.ActiveScene(); }, StoreCatalogue(), GameStoreLook());
    if (line->seed)
        store.SeedNewStoreId(*line->seed);
    runtime.Platform().store = &store;
    RegisterScenes(runtime.Loader());
    runtime.Loader().loadFrames = line->loadFrames;
    if (!runtime.Boot(line->scene))
    {
        log.Error("there is no scene with build index " + std::to_string(line->scene));
        return 2;
    }

    // With --autopilot the journey plays itself, through the player's input.
    std::unique_ptr<Autopilot> autopilot;
    std::function<void()> frameHook;
    if (line->autopilot)
    {
        autopilot = std::make_unique<Autopilot>(runtime);
        frameHook = [&autopilot]
        {
            autopilot->BeforeFrame();
        };
    }
    // The window opens as it was when the game last closed, unless the
    // command line says how.
    const auto keepPlacement = [&](const WindowPlacement& last)
    {
        SaveWindowPlacement(SettingsFilePath(dataDir), last, log);
    };
    WindowOptions window{settings.window, frameHook,     ScreenshotFolder(dataDir),
                         keepPlacement,   ArtCacheDir(), {}};
    window.placement.fullscreen = line->fullscreen.value_or(settings.window.fullscreen);
    if (line->scene == scenes::kIntro)
        window.nextScenes = {scenes::kMenu};
    const int status =
        line->headless ? RunHeadless(runtime, *line, frameHook) : RunWindow(runtime, log, window);
    runtime.Quitting();
    runtime.Platform().store = nullptr;
    runtime.Platform().ads = nullptr;
    // A clean exit waits until everything written is on the disk.
    prefs->Flush();
    return status;
}
