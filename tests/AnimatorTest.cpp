/*
 * Builds a small sprite state machine, steps it through a test runtime, and checks the current
 * state, the state time and the sprite shown by the Image. The fixture boots the witch active, so
 * idle is already playing when a test body begins. The tests then move the animator with Play,
 * with SetBool or by letting time pass through Frames and RunFor. The two cases outside the
 * fixture boot a runtime of their own, because they need an inactive object or a template at boot.
 */
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Animator.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

using test::TestRuntime;

// Names are numbered from 1, so SpriteFrames("idle", 3) gives idle_1, idle_2 and idle_3. A count
// of zero gives an empty list.
std::vector<Sprite> SpriteFrames(const std::string& stem, int count)
{
    std::vector<Sprite> frames;
    for (int i = 1; i <= count; ++i)
        frames.push_back(Sprite{stem + "_" + std::to_string(i)});
    return frames;
}

// The witch: idle (three frames of 0.1 s, looping), fly (two of 0.05 s,
// looping), crash (two of 0.1 s, once) and poof (0.2 s, once, then idle).
void AddWitchAnimator(SceneObject& o)
{
    // No state uses the sprite "witch", so seeing it later proves that the animator has not
    // touched the image yet.
    o.Add<Image>(Sprite{"witch"}, Vec2{1, 1});
    Animator& a = o.Add<Animator>();
    // The number is the time of one frame, so idle lasts 3 x 0.1 = 0.3 s. The flag says whether
    // the state loops, and the last string names the state that follows a finished one.
    a.states.push_back({"idle", SpriteFrames("idle", 3), 0.1f, {}, true, ""});
    a.states.push_back({"fly", SpriteFrames("fly", 2), 0.05f, {}, true, ""});
    a.states.push_back({"crash", SpriteFrames("crash", 2), 0.1f, {}, false, ""});
    a.states.push_back({"poof", SpriteFrames("poof", 2), 0.1f, {}, false, "idle"});
    // Order is priority: while crashed is true its row wins over both flying rows. No row handles
    // crashed being false, so the way out of crash is whichever flying row then matches.
    a.transitions = {{"crashed", true, "crash"}, {"flying", true, "fly"}, {"flying", false, "idle"}};
}

class AnimatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The objects exist only once the boot callback has run, so the component pointers are
        // fetched after it.
        rt.Boot(
            [&](Scene& s)
            {
                witch = &s.Create("Witch");
                AddWitchAnimator(*witch);
            });
        animator = witch->Get<Animator>();
        image = witch->Get<Image>();
    }

    TestRuntime rt;
    SceneObject* witch = nullptr;
    Animator* animator = nullptr;
    Image* image = nullptr;
};

TEST_F(AnimatorTest, FirstStatePlaysWhenTheAnimatorBecomesActive)
{
    EXPECT_EQ(animator->CurrentState(), "idle");
    EXPECT_EQ(image->sprite.name, "idle_1");

    // Leaves idle first; otherwise the checks below would pass even if reactivation did not
    // restart the animator.
    animator->Play("fly");
    rt.Frames(5);
    witch->SetActive(false);
    witch->SetActive(true);

    EXPECT_EQ(animator->CurrentState(), "idle");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
}

TEST(AnimatorStartTest, AnimatorOfAnInactiveObjectWaitsUntilItIsActivated)
{
    TestRuntime rt;
    SceneObject* bat = nullptr;
    rt.Boot(
        [&](Scene& s)
        {
            bat = &s.Create("Bat");
            AddWitchAnimator(*bat);
            bat->SetActive(false);
        });
    // Ten frames are about 0.17 s, longer than one idle frame, so a running animator would have
    // replaced the sprite by now.
    rt.Frames(10);
    EXPECT_EQ(bat->Get<Animator>()->CurrentState(), "");
    EXPECT_EQ(bat->Get<Image>()->sprite.name, "witch");

    bat->SetActive(true);
    EXPECT_EQ(bat->Get<Animator>()->CurrentState(), "idle");
    EXPECT_EQ(bat->Get<Image>()->sprite.name, "idle_1");
}

TEST_F(AnimatorTest, PlayByNameStartsThatStateFromItsBeginning)
{
    // Gives idle some state time, so that the zero below can only come from Play.
    rt.Frames(10);
    animator->Play("crash");
    EXPECT_EQ(animator->CurrentState(), "crash");
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.0f);
    EXPECT_EQ(image->sprite.name, "crash_1");

    // An unknown name is ignored and the running state stays.
    animator->Play("no such state");
    EXPECT_EQ(animator->CurrentState(), "crash");
}

TEST_F(AnimatorTest, SpriteFramesFollowTheStateTime)
{
    // One idle frame lasts six runtime frames, so the sprite changes around 6, 12, 18 and 24. The
    // points sit one frame to the side of these, where float rounding cannot tip the result. At 19
    // the time is about 0.317 s, which wraps past 0.3 s to idle_1.
    const struct
    {
        int frames; // total frames of 1/60 s run so far
        const char* sprite;
    } timeline[] = {{5, "idle_1"}, {7, "idle_2"}, {13, "idle_3"}, {19, "idle_1"}, {25, "idle_2"}};
    int run = 0;
    for (const auto& point : timeline)
    {
        // The table holds running totals, so only the difference is run: 5, 2, 6, 6 and 6 frames.
        rt.Frames(point.frames - run);
        run = point.frames;
        EXPECT_EQ(image->sprite.name, point.sprite) << "after " << point.frames << " frames";
    }
}

TEST_F(AnimatorTest, StateThatDoesNotLoopHoldsItsLastFrame)
{
    animator->Play("crash");
    rt.RunFor(1.0f);

    EXPECT_EQ(animator->CurrentState(), "crash");
    EXPECT_EQ(image->sprite.name, "crash_2");
}

TEST_F(AnimatorTest, StateThatDoesNotLoopGoesOnToItsNextState)
{
    animator->Play("poof");
    // Poof takes 2 x 0.1 = 0.2 s, which leaves about 0.05 s in idle.
    rt.RunFor(0.25f);

    EXPECT_EQ(animator->CurrentState(), "idle");
}

TEST_F(AnimatorTest, BooleansDriveTransitionsInTheirOrder)
{
    animator->SetBool("flying", true);
    // The transition is taken inside SetBool; no frame has to run first.
    EXPECT_EQ(animator->CurrentState(), "fly");
    EXPECT_TRUE(animator->GetBool("flying"));

    rt.Frames(2);
    animator->SetBool("flying", true); // no change: the state runs on
    EXPECT_GT(animator->StateTime(), 0.0f);

    animator->SetBool("crashed", true);
    EXPECT_EQ(animator->CurrentState(), "crash");
    animator->SetBool("flying", false); // crashed still holds and comes first
    EXPECT_EQ(animator->CurrentState(), "crash");
    // Both booleans are false now, so the third row is the first to match and leads to idle.
    animator->SetBool("crashed", false);
    EXPECT_EQ(animator->CurrentState(), "idle");
    EXPECT_FALSE(animator->GetBool("never set"));
}

TEST_F(AnimatorTest, EndHandlersRunOnceForAStateThatDoesNotLoopAndEachCycleOfALoop)
{
    int idleEnds = 0;
    int crashEnds = 0;
    SceneObject* heard = nullptr;
    animator->OnStateEnd("idle",
                         [&](SceneObject& o)
                         {
                             ++idleEnds;
                             heard = &o;
                         });
    animator->OnStateEnd("crash", [&](SceneObject&) { ++crashEnds; });

    // Cycles end at 0.3, 0.6 and 0.9 s; the fourth would end at 1.2 s.
    rt.RunFor(1.0f); // idle lasts 0.3 s
    EXPECT_EQ(idleEnds, 3);
    EXPECT_EQ(heard, witch);

    // This cuts idle off about 0.1 s into its fourth cycle. Leaving a state early is not an end,
    // so idleEnds stays at 3.
    animator->Play("crash");
    rt.RunFor(1.0f);
    EXPECT_EQ(crashEnds, 1);
    EXPECT_EQ(idleEnds, 3);
}

TEST(AnimatorCopyTest, EndHandlerOfACopyGetsTheCopy)
{
    TestRuntime rt;
    SceneObject* bat = nullptr;
    std::vector<SceneObject*> heard;
    Scene& s = rt.Boot(
        [&](Scene& s)
        {
            bat = &s.CreateTemplate("Bat");
            AddWitchAnimator(*bat);
            // Registered before the copy is made, so the copy has to bring the handler along and
            // pass itself, not the template, as the argument.
            bat->Get<Animator>()->OnStateEnd("idle", [&](SceneObject& o) { heard.push_back(&o); });
        });
    SceneObject& copy = s.Copy(*bat, {0, 0, 0});

    // Long enough for one idle cycle of 0.3 s, too short for a second.
    rt.RunFor(0.35f);

    EXPECT_EQ(heard, std::vector<SceneObject*>{&copy});
    EXPECT_EQ(bat->Get<Animator>()->CurrentState(), "");
}

} // namespace
} // namespace moonbrew
