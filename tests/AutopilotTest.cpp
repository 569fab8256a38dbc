#include <cstdio>

#include "JourneyTestSupport.h"
#include "autopilot/Autopilot.h"
#include "platform/Random.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

constexpr float kRecycles = 30.0f;
// Two minutes of game time; thirty recycles take about one.
constexpr int kFrameLimit = 120 * 60;

class AutopilotTest : public JourneyTest
{
protected:
    // One run from a fresh start with the autopilot at the controls, until
    // the witch has passed `recycles` chunks or the run is over. Returns the
    // controller's score (one per recycled chunk).
    float Fly(std::uint64_t seed, float recycles)
    {
        Prefs().DeleteAll();
        game.runtime->Platform().random.Reseed(seed);
        game.Boot(scenes::kJourney);
        Autopilot pilot(*game.runtime);
        const GameController& gc = Gc();
        const SceneObject& witch = Witch();
        for (int frame = 0; frame < kFrameLimit && gc.score < recycles && witch.ActiveInTree(); ++frame)
        {
            pilot.BeforeFrame();
            game.Frame();
        }
        return gc.score;
    }
};

TEST_F(AutopilotTest, PassesThirtyChunksOnAtLeastEightOfTenSeeds)
{
    int survived = 0;
    for (std::uint64_t seed = 1; seed <= 10; ++seed)
    {
        const float score = Fly(seed, kRecycles);
        std::printf("[ autopilot ] seed %2llu: score %.0f\n", static_cast<unsigned long long>(seed), score);
        survived += score >= kRecycles ? 1 : 0;
    }
    EXPECT_GE(survived, 8);
}

TEST_F(AutopilotTest, StartsTheRunWithATapOnTheStartControl)
{
    OpenJourney();
    Autopilot pilot(*game.runtime);
    for (int frame = 0; frame < 3; ++frame)
    {
        pilot.BeforeFrame();
        game.Frame();
    }
    EXPECT_FALSE(Gc().gamePaused);
    EXPECT_FALSE(Find("TapToStartPicture").ActiveFlag());
}

// A player's finger: every press is released in the next frame, so the
// pointer is never held for two frames running.
TEST_F(AutopilotTest, EveryPressIsReleasedOnTheNextFrame)
{
    OpenJourney();
    Autopilot pilot(*game.runtime);
    const Input& input = game.runtime->PlayerInput();
    int presses = 0;
    bool heldBefore = false;
    for (int frame = 0; frame < 20 * 60 && Witch().ActiveInTree(); ++frame)
    {
        pilot.BeforeFrame();
        game.Frame();
        ASSERT_FALSE(heldBefore && input.PrimaryHeld()) << "frame " << frame;
        heldBefore = input.PrimaryHeld();
        presses += input.PrimaryPressedThisFrame() ? 1 : 0;
    }
    EXPECT_GT(presses, 10);
}

TEST_F(AutopilotTest, LeavesEveryOtherSceneAlone)
{
    Start(scenes::kMenu);
    Autopilot pilot(*game.runtime);
    for (int frame = 0; frame < 30; ++frame)
    {
        pilot.BeforeFrame();
        EXPECT_FALSE(game.runtime->PlayerInput().HasQueued());
        game.Frame();
    }
}

TEST_F(AutopilotTest, StaysOffTheEndOfRunScreens)
{
    OpenJourney();
    TapToStart();
    Witch().SetWorldPosition({-4.5f, -4.8f, 0.0f}); // into the brambles
    game.RunFor(2.0f);
    ASSERT_FALSE(Witch().ActiveInTree());
    Autopilot pilot(*game.runtime);
    for (int frame = 0; frame < 60; ++frame)
    {
        pilot.BeforeFrame();
        EXPECT_FALSE(game.runtime->PlayerInput().HasQueued());
        game.Frame();
    }
}

} // namespace
} // namespace moonbrew
