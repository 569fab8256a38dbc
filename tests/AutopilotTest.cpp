#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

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

// One run from a fresh start, in a game of its own, with the autopilot at the
// controls, until the witch has passed `recycles` chunks or the run is over.
// Returns the controller's score (one per recycled chunk).
float Fly(std::uint64_t seed, float recycles)
{
    test::TestGame world;
    test::TestRuntime& game = world.game;
    game.runtime->Platform().random.Reseed(seed);
    Scene& scene = game.Boot(scenes::kJourney);
    Autopilot pilot(*game.runtime);
    const GameController& gc = *scene.FindByName("GameController")->Get<GameController>();
    const SceneObject& witch = *scene.FindByName("Witch");
    for (int frame = 0; frame < kFrameLimit && gc.score < recycles && witch.ActiveInTree(); ++frame)
    {
        pilot.BeforeFrame();
        game.Frame();
    }
    return gc.score;
}

class AutopilotTest : public JourneyTest
{
};

TEST_F(AutopilotTest, PassesThirtyChunksOnAtLeastEightOfTenSeeds)
{
    // The runs share nothing, so they fly side by side, one per core.
    std::array<float, 10> scores{};
    std::atomic<std::size_t> next = 0;
    std::vector<std::thread> pilots;
    const std::size_t lanes = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, scores.size());
    for (std::size_t lane = 0; lane < lanes; ++lane)
        pilots.emplace_back(
            [&]
            {
                for (std::size_t i = next++; i < scores.size(); i = next++)
                    scores[i] = Fly(i + 1, kRecycles);
            });
    for (std::thread& pilot : pilots)
        pilot.join();

    int survived = 0;
    for (std::size_t i = 0; i < scores.size(); ++i)
    {
        std::printf("[ autopilot ] seed %2zu: score %.0f\n", i + 1, scores[i]);
        survived += scores[i] >= kRecycles ? 1 : 0;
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
