#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

#include "JourneyTestSupport.h"
#include "autopilot/Autopilot.h"
#include "autopilot/AutopilotFlight.h"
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

// A paused run stays paused: the pilot's taps would land on the pause
// panel's Resume button. Once the player resumes, it flies on.
TEST_F(AutopilotTest, LeavesAPausedRunPausedAndFliesOnAfterResume)
{
    OpenJourney();
    Autopilot pilot(*game.runtime);
    auto fly = [&](int frames)
    {
        for (int frame = 0; frame < frames && Witch().ActiveInTree(); ++frame)
        {
            pilot.BeforeFrame();
            game.Frame();
        }
    };
    // Paused just as the pilot pressed, low enough to want another press.
    const Input& input = game.runtime->PlayerInput();
    int frame = 0;
    for (; frame < 20 * 60 && !(frame > 60 && input.PrimaryPressedThisFrame()); ++frame)
    {
        pilot.BeforeFrame();
        game.Frame();
    }
    ASSERT_TRUE(Witch().ActiveInTree());
    ASSERT_LT(frame, 20 * 60);
    Gc().PauseGame();
    fly(2); // a press made just before the pause is still let go
    for (frame = 0; frame < 120; ++frame)
    {
        pilot.BeforeFrame();
        EXPECT_FALSE(input.HasQueued()) << "frame " << frame;
        game.Frame();
    }
    EXPECT_TRUE(Find("PausePanel").ActiveFlag());
    Gc().ResumeGame();
    const float before = Gc().score + Gc().tempScore;
    fly(10 * 60);
    EXPECT_TRUE(Witch().ActiveInTree());
    EXPECT_GT(Gc().score + Gc().tempScore, before);
}

// A choice tries its flights on storage kept from the choices before, each
// flight taking what it can of the one tried before it: a choice made on
// storage that has tried other flights, in another world, scores exactly as
// one made on fresh storage.
TEST_F(AutopilotTest, ReusedStorageScoresExactlyAsFreshStorage)
{
    OpenJourney();
    FlyUntouchable();
    game.RunFor(6.0f); // trees and berries in view
    pilot::Scenery scenery;
    scenery.witchX = Witch().WorldPosition().x;
    for (SceneObject* o : game.runtime->ActiveScene()->AllObjects())
        if (const Image* image = o->Get<Image>())
        {
            if (o->name == "TreeImage")
                scenery.trees.push_back(image);
            if (o->name == "BerryImage")
                scenery.berries.push_back(image);
        }
    ASSERT_FALSE(scenery.trees.empty());
    const pilot::Outline witch = pilot::WitchOutline();
    pilot::Workspace reused;
    for (const float speed : {0.0f, 5.0f, 9.0f})
        for (const float energy : {0.15f, 0.9f})
            for (const float y : {-3.5f, -1.0f, 1.5f, 4.2f})
                for (const float v : {-5.0f, 0.0f, 5.0f})
                {
                    pilot::Plan plan;
                    plan.speed = speed;
                    plan.energy = energy;
                    plan.lookAhead = 2.4f;
                    const pilot::Flight start = pilot::FlightAt(witch, y, v, 0.01f, v > 0.0f);
                    pilot::Workspace fresh;
                    const pilot::Choices once = pilot::TryChoices(pilot::Survey(scenery, witch, plan, fresh),
                                                                  witch, start, plan, fresh);
                    const pilot::Choices again = pilot::TryChoices(
                        pilot::Survey(scenery, witch, plan, reused), witch, start, plan, reused);
                    EXPECT_EQ(once.tap, again.tap) << speed << " " << energy << " " << y << " " << v;
                    EXPECT_EQ(once.wait, again.wait) << speed << " " << energy << " " << y << " " << v;
                }
}

// The pilot flies its chosen route on only while the world shows nothing it
// has not weighed.
TEST(AutopilotSightTest, SeesNewOnlyWhatCameIntoViewOrChanged)
{
    const Image pine, berry, other;
    const std::vector<pilot::Sighting> before = {{&pine, 0, 4.0f}, {&berry, 3, 6.0f}};
    struct Case
    {
        const char* what;
        std::vector<pilot::Sighting> now;
        bool seesNew;
    };
    const std::array<Case, 6> cases = {{
        {"the same", before, false},
        {"scrolled on with the world", {{&pine, 0, 3.8f}, {&berry, 3, 5.8f}}, false},
        {"one passed out of the look-ahead", {{&berry, 3, 5.8f}}, false},
        {"a tree came into the look-ahead", {{&pine, 0, 3.8f}, {&berry, 3, 5.8f}, {&other, 2, 8.5f}}, true},
        {"the berry was eaten", {{&pine, 0, 3.8f}, {&berry, 0, 5.8f}}, true},
        {"a recycled chunk came round again", {{&pine, 0, 20.0f}, {&berry, 3, 5.8f}}, true},
    }};
    for (const Case& c : cases)
        EXPECT_EQ(pilot::SeesNew(before, c.now), c.seesNew) << c.what;
}

// Writing down the route changes nothing in the choice, and the route starts
// with it; in open air it holds beyond the look-ahead.
TEST(AutopilotSightTest, ChooseRouteChoosesAsTapIsBetterAndStartsWithTheChoice)
{
    const pilot::Outline witch = pilot::WitchOutline();
    pilot::Scenery scenery;
    scenery.witchX = -4.5f;
    pilot::Plan plan;
    plan.speed = 8.0f;
    pilot::Workspace room;
    for (const float y : {-3.6f, -1.0f, 0.5f, 3.0f})
        for (const float v : {-6.0f, 0.0f, 4.0f})
        {
            const pilot::Sight& sight = pilot::Survey(scenery, witch, plan, room);
            const pilot::Flight start = pilot::FlightAt(witch, y, v, 0.0f, false);
            const bool better = pilot::TapIsBetter(sight, witch, start, plan, room);
            pilot::Route route;
            const bool tap = pilot::ChooseRoute(sight, witch, start, plan, room, route);
            EXPECT_EQ(tap, better) << "y " << y << " v " << v;
            ASSERT_FALSE(route.presses.empty());
            EXPECT_EQ(route.presses[0], tap);
            EXPECT_GT(route.frames, 0u) << "y " << y << " v " << v;
        }
}

} // namespace
} // namespace moonbrew
