#include "JourneyTestSupport.h"
#include "journey/ButtonFill.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

class PauseTest : public JourneyTest
{
protected:
    // A run in the air, with a blue potion working, clear of every hazard.
    void FlyWithAPotion()
    {
        SetHolder(1, 10, 4);
        OpenJourney();
        TapToStart();
        for (Collider* c : Witch().GetAll<Collider>())
            c->SetEnabled(false);
        game.RunFor(0.3f);
        Press("Holder1Button");
        game.RunFor(1.0f);
    }
    SceneObject& Panel() { return *Gc().pausePanel; }

    // What moves or counts down in a run.
    struct Snapshot
    {
        Vec3 witch;
        Vec2 velocity;
        Vec3 chunk;
        float energy;
        float speed;
        float holderFill;
        float tempScore;

        bool operator==(const Snapshot&) const = default;
    };
    Snapshot Now()
    {
        return {Witch().WorldPosition(),
                WitchBody().Velocity(),
                ChunkObject(1).WorldPosition(),
                Energy(),
                Gc().movementSpeed,
                Get<Image>("Holder1Button").FillAmount(),
                Gc().tempScore};
    }
};

TEST_F(PauseTest, ThePauseStopsTheWholeRunAndResumeGoesOnWhereItLeftOff)
{
    FlyWithAPotion();
    Press("PauseButton");
    ASSERT_TRUE(Panel().ActiveFlag());
    const Snapshot before = Now();
    game.RunFor(10.0f);
    EXPECT_TRUE(Now() == before) << "something moved or counted down behind the pause panel";
    EXPECT_TRUE(Gc().blueAction) << "the potion's time does not run out while paused";

    Press("ResumeButton");
    EXPECT_FALSE(Panel().ActiveFlag());
    game.RunFor(0.5f);
    EXPECT_LT(ChunkObject(1).WorldPosition().x, before.chunk.x);
    EXPECT_LT(Get<Image>("Holder1Button").FillAmount(), before.holderFill);
    EXPECT_TRUE(Gc().blueAction);
    // Four seconds of potion: one before the pause, half a second since.
    game.RunFor(2.3f);
    EXPECT_TRUE(Gc().blueAction);
    game.RunFor(0.4f);
    EXPECT_FALSE(Gc().blueAction);
}

TEST_F(PauseTest, TapsWhilePausedDoNotLiftTheWitch)
{
    FlyWithAPotion();
    Press("PauseButton");
    // The press on the pause control itself is one tap of the run's.
    Player().flyWitch = false;
    const Vec2 velocity = WitchBody().Velocity();
    game.Tap({640, 650});
    game.Frames(3);
    EXPECT_FALSE(Player().flyWitch);
    EXPECT_EQ(WitchBody().Velocity(), velocity);
}

TEST_F(PauseTest, TheBackKeyPausesInFlightAndResumesFromThePanel)
{
    FlyWithAPotion();
    game.Key("escape");
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_TRUE(Active().Held());
    game.Key("escape");
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Active().Held());
    EXPECT_FALSE(Gc().loadingScreen->ActiveFlag());
}

// A gamepad's start button: it pauses in flight, and where the pause control
// cannot be pressed it is back, so a second press resumes.
TEST_F(PauseTest, TheStartButtonPausesInFlightAndAgainResumes)
{
    OpenJourney();
    game.Key("pause");
    EXPECT_FALSE(Panel().ActiveFlag()) << "before the first tap there is nothing to pause";
    TapToStart();
    game.RunFor(0.3f);
    game.Key("pause");
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_TRUE(Active().Held());
    game.Key("pause");
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Active().Held());
}

TEST_F(PauseTest, LosingFocusDuringARunLeavesItWaitingPaused)
{
    OpenJourney();
    // Before the first tap nothing runs: there is nothing to pause.
    game.runtime->FocusLost();
    game.Frame();
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Find("PauseButton").ActiveFlag());

    TapToStart();
    game.Frame();
    EXPECT_TRUE(Find("PauseButton").ActiveFlag());
    ASSERT_TRUE(Gc().bgMusic->ActiveInTree());
    game.runtime->FocusLost();
    EXPECT_TRUE(Panel().ActiveFlag());
    EXPECT_TRUE(Active().Held());
    // A run left in the background is silent, and its music comes back with it.
    game.RunFor(1.0f);
    EXPECT_FALSE(Gc().bgMusic->ActiveInTree());
    Press("ResumeButton");
    game.Frame();
    EXPECT_TRUE(Gc().bgMusic->ActiveInTree());
}

TEST_F(PauseTest, AfterTheCrashThereIsNoPause)
{
    OpenJourney();
    TapToStart();
    Gc().PlayerDead();
    game.Frame();
    EXPECT_FALSE(Find("PauseButton").ActiveFlag());
    game.runtime->FocusLost();
    Gc().PauseGame();
    EXPECT_FALSE(Panel().ActiveFlag());
    EXPECT_FALSE(Active().Held());
}

TEST_F(PauseTest, HomeFromThePauseOpensTheMenu)
{
    FlyWithAPotion();
    Press("PauseButton");
    Press("PauseHomeButton");
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

} // namespace
} // namespace moonbrew
