#pragma once

// Tests that run the game's real scenes in the headless runtime.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "TempFolder.h"
#include "TestRuntime.h"
#include "content/AdVideoArt.h"
#include "content/Scenes.h"
#include "audio/Sounds.h"
#include "platform/AdService.h"
#include "platform/HeadlessDriver.h"
#include "platform/Camera.h"
#include "platform/SceneLoader.h"
#include "platform/Ui.h"

namespace moonbrew::test
{

// The game's scenes and sounds in a headless runtime of their own, with the
// simulated ad network. Each game test plays on one; a test that plays several
// runs side by side makes one per run.
struct TestGame
{
    TestGame()
    {
        RegisterSounds(game.audio);
        RegisterScenes(game.runtime->Loader());
        UseAds(AdMode::Ready);
    }

    // A fresh simulated ad network behaving as `mode` says.
    void UseAds(AdMode mode)
    {
        game.runtime->Platform().ads = nullptr;
        ads = std::make_unique<AdService>(game.runtime->Platform(), mode, AdRecordFilePath(folder.Path()),
                                          [this] { return game.runtime->ActiveScene(); });
        ads->art = AdVideoArt();
        game.runtime->Platform().ads = ads.get();
    }

    testsupport::TempFolder folder;
    TestRuntime game;
    std::unique_ptr<AdService> ads;
};

class GameTest : public ::testing::Test, protected TestGame
{
protected:
    // Starts a scene as the platform does at launch and runs its first frame.
    Scene& Start(int buildIndex)
    {
        Scene& scene = game.Boot(buildIndex);
        game.Frame();
        return scene;
    }
    Scene& Active() { return game.ActiveScene(); }
    int ActiveIndex() { return game.runtime->Loader().ActiveSceneIndex(); }

    SceneObject& Find(std::string_view name)
    {
        SceneObject* o = Active().FindByName(name);
        if (!o)
            throw std::runtime_error("no object named " + std::string(name));
        return *o;
    }
    template <class T>
    T& Get(std::string_view name)
    {
        T* c = Find(name).Get<T>();
        if (!c)
            throw std::runtime_error("no such component on " + std::string(name));
        return *c;
    }
    // The canvas point at the centre of an object, as a player would tap it.
    Vec2 ScreenPoint(SceneObject& o) { return Active().ScreenPointOf(o).value(); }
    // Taps the centre of the named object through normal hit-testing.
    void Press(std::string_view name) { game.Tap(ScreenPoint(Find(name))); }

    PreferenceStore& Prefs() { return *game.prefs; }

    // Runs headless driver commands as a player's script; a bad line fails the test.
    void Drive(const std::string& script)
    {
        std::istringstream in(script);
        std::ostringstream out;
        std::ostringstream err;
        HeadlessDriver driver(*game.runtime, out, err);
        ASSERT_EQ(driver.Run(in, "test"), 0) << err.str();
    }
};

} // namespace moonbrew::test
