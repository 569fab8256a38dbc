#include "JourneyTestSupport.h"
#include "content/JourneyLayout.h"
#include "platform/Clock.h"
#include "platform/Scene.h"

#include <cmath>

namespace moonbrew
{
namespace
{

using test::JourneyTest;

class PlayerTest : public JourneyTest
{
protected:
    // Puts the witch where a collider of `target` is, so the next physics
    // step reports the contact.
    void TouchObject(SceneObject& target)
    {
        Witch().SetWorldPosition(InsideOf(target));
        game.Frames(3);
    }
    // A world point inside the first collider of an object.
    static Vec3 InsideOf(SceneObject& target)
    {
        const Vec3 at = target.WorldPosition();
        const Vec3 scale = target.WorldScale();
        const Collider* c = target.Get<Collider>();
        if (!c || c->shape != ColliderShape::Polygon)
            return c ? at + Vec3{c->offset.x * scale.x, c->offset.y * scale.y, 0} : at;
        Vec2 sum;
        for (Vec2 p : c->points)
            sum = sum + p;
        const float n = static_cast<float>(c->points.size());
        return at + Vec3{sum.x / n * scale.x, sum.y / n * scale.y, 0};
    }
};

TEST_F(PlayerTest, BeforeTheTapTheWitchHangsStill)
{
    OpenJourney();
    EXPECT_EQ(WitchBody().GravityScale(), 0.0f);
    EXPECT_FALSE(Player().limitReached);
    const Vec3 at = Witch().WorldPosition();
    // A press that does not start the run (the start control is out of the way).
    Find("TapToStart").SetActive(false);
    game.Tap({900, 200});
    game.Frames(30);
    EXPECT_TRUE(Gc().gamePaused);
    EXPECT_FALSE(Player().flyWitch);
    EXPECT_EQ(Witch().WorldPosition(), at);
}

// A press that a screen control takes (it can react to it) is that
// control's alone; any other press is a tap, a locked holder's too.
TEST_F(PlayerTest, APressThatAScreenControlTakesIsNotATap)
{
    const struct
    {
        const char* where;
        bool lifts;
    } cases[] = {{"Holder1Button", false}, // full: the press drinks
                 {"PauseButton", false},
                 {"Holder2Button", true}, // empty, so locked for the run
                 {"DistancePlate", true}, // a picture, not a control
                 {"", true}};             // open sky
    for (const auto& c : cases)
    {
        SetHolder(1, 10, 4);
        OpenJourney();
        FlyUntouchable();
        game.RunFor(0.5f);
        ASSERT_FALSE(Player().flyWitch);
        const Vec2 at = *c.where ? ScreenPoint(Find(c.where)) : Vec2{900, 300};
        game.runtime->PlayerInput().Queue({InputEvent::Kind::PointerDown, at, {}});
        game.Frame();
        EXPECT_EQ(Player().flyWitch, c.lifts) << c.where;
        EXPECT_EQ(Find("TapAgainHint").ActiveFlag(), !c.lifts) << c.where << ": the hint goes at a tap";
        game.runtime->PlayerInput().Queue({InputEvent::Kind::PointerUp, at, {}});
        game.Frame();
    }
}

TEST_F(PlayerTest, ATapStopsTheFallAndLiftsByTwelveOverTheMass)
{
    OpenJourney();
    TapToStart();
    // The first tap ends the start's glide; then she falls freely.
    game.RunFor(1.0f);
    game.Tap({400, 400});
    game.RunFor(1.3f);
    ASSERT_LT(WitchBody().Velocity().y, -5.0f);
    game.Tap({400, 400});
    game.Frame(); // the physics step after the tap's frame applies it
    const float lift = 12.0f / WitchBody().Mass();
    // Within a few steps of the tap the fall has been replaced by the lift.
    EXPECT_GT(WitchBody().Velocity().y, lift - 9.81f * 0.1f);
    EXPECT_LT(WitchBody().Velocity().y, lift);
    EXPECT_EQ(WitchBody().LinearDrag(), 0.0f);
}

TEST_F(PlayerTest, OneTapLiftsTheWitchAboutTwoUnits)
{
    OpenJourney();
    TapToStart();
    const float start = Witch().WorldPosition().y;
    game.Tap({400, 400});
    float top = start;
    for (int i = 0; i < 60; ++i)
    {
        game.Frame();
        top = std::max(top, Witch().WorldPosition().y);
    }
    EXPECT_NEAR(top - start, 2.0f, 0.5f);
}

TEST_F(PlayerTest, HoldingThePointerGivesOnlyOneLift)
{
    OpenJourney();
    TapToStart();
    game.RunFor(0.5f);
    game.Queue(InputEvent::Kind::PointerDown, {400, 400});
    game.Frame();
    game.Frames(3);
    const float v = WitchBody().Velocity().y;
    game.Frames(3);
    EXPECT_LT(WitchBody().Velocity().y, v);
}

TEST_F(PlayerTest, EachPassageThroughTheSkyLimitKicksOnceAndHoldsUntilSheIsOut)
{
    OpenJourney();
    TapToStart();
    // One physics step a frame, so that each frame's change of speed can be
    // told apart: gravity, a tap (from rest), or the sky limit's kick.
    const float step = Clock::kPhysicsStep;
    const float kick = 3.0f / WitchBody().Mass();
    float witchTop = 0.0f;
    for (const std::vector<Vec2>& part : layout::WitchParts())
        for (Vec2 p : part)
            witchTop = std::max(witchTop, p.y);
    const float zoneBottom = layout::kSkyLimitBottom;

    std::vector<int> kicksPerPassage;
    bool inside = false;
    for (int frame = 0; frame < 600 && kicksPerPassage.size() < 3; ++frame)
    {
        // A tap seen in the last frame is applied in this frame's step, from rest.
        const float v = Player().flyWitch ? 12.0f / WitchBody().Mass() : WitchBody().Velocity().y;
        const float gravity = WitchBody().GravityScale();
        // She climbs by tapping whenever she starts to fall.
        const bool tap = v < 0.0f && !Player().limitReached;
        if (tap)
            game.Queue(InputEvent::Kind::PointerDown, {400, 400});
        else if (game.runtime->PlayerInput().PrimaryHeld())
            game.Queue(InputEvent::Kind::PointerUp, {400, 400});
        game.Frame(step);
        const float extra = WitchBody().Velocity().y - (v - 9.81f * gravity * step);
        if (Player().limitReached && !inside)
            kicksPerPassage.push_back(0);
        const bool released = inside && !Player().limitReached;
        inside = Player().limitReached;
        if (!kicksPerPassage.empty())
            kicksPerPassage.back() += static_cast<int>(std::lround(-extra / kick));
        if (released)
        {
            EXPECT_LT(Witch().WorldPosition().y + witchTop, zoneBottom + 0.05f)
                << "let go while part of her is still in the zone";
            EXPECT_EQ(WitchBody().GravityScale(), 1.0f);
        }
        if (inside)
        {
            EXPECT_EQ(WitchBody().GravityScale(), 2.0f);
        }
    }
    ASSERT_EQ(kicksPerPassage.size(), 3u) << "she should reach the ceiling again and again";
    for (int kicks : kicksPerPassage)
        EXPECT_EQ(kicks, 1);
}

TEST_F(PlayerTest, AFirstTimePlayerWhoTapsTwiceWithinTwoSecondsIsFlying)
{
    OpenJourney();
    EXPECT_EQ(Find("TapToFlyLabel").Get<Label>()->text, "Tap to fly!");
    TapToStart();
    SceneObject& hint = Find("TapAgainHint");
    EXPECT_TRUE(hint.ActiveInTree());
    EXPECT_EQ(hint.Get<Label>()->text, "Tap again!");
    game.RunFor(1.9f);
    ASSERT_TRUE(Witch().ActiveFlag()) << "she met the brambles before the second tap";
    EXPECT_TRUE(hint.ActiveInTree());
    game.Tap({400, 400});
    EXPECT_FALSE(hint.ActiveInTree());
    // From here she flies by the usual rules: no drag, a full lift.
    game.RunFor(0.3f);
    EXPECT_EQ(WitchBody().LinearDrag(), 0.0f);
    EXPECT_GT(WitchBody().Velocity().y, 0.0f);
    EXPECT_TRUE(Witch().ActiveFlag());
    EXPECT_FALSE(Gc().gamePaused);
}

TEST_F(PlayerTest, TouchingABerryCreditsItAndEmptiesTheSlot)
{
    OpenJourney();
    TapToStart();
    SceneObject& slot = *Chunk(1).berrySlot;
    const int id = slot.Get<BerryScript>()->berryID;
    Active().Copy(*Gc().RareBerryEffect, Chunk(1).berryImage->Object());
    Gc().energyBar->SetFillAmount(0.5f);
    TouchObject(slot);
    EXPECT_EQ(Chunk(1).berryImage->sprite, Gc().nullBerry);
    EXPECT_EQ(Chunk(1).berryImage->Object().ChildCount(), 0);
    EXPECT_NE(Energy(), 0.5f);
    EXPECT_TRUE(Chunk(1).berryLabelObject->ActiveFlag());
    if (id <= 6)
    {
        EXPECT_EQ(Gc().inventoryJourneyScene, std::to_string(id));
    }
}

TEST_F(PlayerTest, ABerryTouchedWhilePausedIsClearedButNotCredited)
{
    OpenJourney();
    TapToStart();
    Gc().gamePaused = true;
    SceneObject& slot = *Chunk(1).berrySlot;
    TouchObject(slot);
    EXPECT_EQ(Chunk(1).berryImage->sprite, Gc().nullBerry);
    EXPECT_EQ(Gc().inventoryJourneyScene, "");
    EXPECT_FALSE(Chunk(1).berryLabelObject->ActiveFlag());
}

TEST_F(PlayerTest, AHazardEndsTheRunOnce)
{
    OpenJourney();
    TapToStart();
    SceneObject* hazard = nullptr;
    for (SceneObject* h : Chunk(1).hazards)
        if (h->ActiveFlag())
            hazard = h;
    ASSERT_NE(hazard, nullptr);
    const int plays = Gc().totalPlays;
    TouchObject(*hazard);
    EXPECT_FALSE(Witch().ActiveFlag());
    EXPECT_TRUE(Gc().gamePaused);
    EXPECT_EQ(Prefs().GetInt(keys::kTotalPlays), plays);
    EXPECT_NE(Active().FindByName("Explosion"), nullptr);
}

TEST_F(PlayerTest, ADisarmedHazardIsPassedThrough)
{
    OpenJourney();
    TapToStart();
    SceneObject* hazard = nullptr;
    for (SceneObject* h : Chunk(1).hazards)
    {
        h->tag = "notdanger";
        if (h->ActiveFlag())
            hazard = h;
    }
    ASSERT_NE(hazard, nullptr);
    TouchObject(*hazard);
    EXPECT_TRUE(Witch().ActiveFlag());
    EXPECT_FALSE(Gc().gamePaused);
}

TEST_F(PlayerTest, FallingOutOfEnergyEndsOnTheGround)
{
    OpenJourney();
    TapToStart();
    Gc().energyBar->SetFillAmount(0.0f);
    game.RunFor(4.0f);
    EXPECT_FALSE(Witch().ActiveFlag());
    EXPECT_TRUE(Prefs().HasKey(keys::kTotalPlays));
}

} // namespace
} // namespace moonbrew
