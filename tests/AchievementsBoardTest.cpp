/*
 * Runs the achievements scene against chosen saved totals and reads its panels as a player would:
 * count text, bar fill and lit coins. Saved values normally go in before Start, because the board
 * reads them as the scene begins and then counts up from zero, one value a frame. The end cases
 * run past the whole count and check where a panel comes to rest, while the step cases follow the
 * values frame by frame. Further tests cover the coin sounds, the bar's glint, the music setting
 * and the ways into and out of the scene.
 */
#include <optional>
#include <string>
#include <vector>

#include "GameTestSupport.h"
#include "achievements/achievements_Script.h"
#include "platform/AudioSource.h"
#include "platform/PreferenceStore.h"
#include "shell/SceneTable.h"
#include "shell/TipsScript.h"
#include "state/SavedKeys.h"

namespace moonbrew
{
namespace
{

// What a player reads off one panel.
struct PanelView
{
    // Reads "count / limit", and stays empty on a panel the board has not written to.
    std::string status;
    float fill = 0.0f;
    bool bronze = false;
    bool silver = false;
    bool gold = false;
};

class AchievementsBoardTest : public test::GameTest
{
protected:
    achievements_Script& Board() { return Get<achievements_Script>("AchievementsController"); }

    // Goes through the board's own fields on each call, so the tests need only a short name. A
    // mistyped name throws, which gtest reports as a failure of that test, instead of handing View
    // a null pointer.
    SceneObject* Panel(std::string_view name)
    {
        achievements_Script& b = Board();
        const std::pair<std::string_view, SceneObject*> panels[] = {{"berries", b.berryCollectorTransform},
                                                                    {"travel", b.travellerTransform},
                                                                    {"drinks", b.drunkardTransform},
                                                                    {"rare", b.rareOPhileTransform},
                                                                    {"ads", b.adBumTransform},
                                                                    {"runs", b.hodophileTransform},
                                                                    {"alchemist", b.alchemistTransform}};
        for (const auto& [key, panel] : panels)
            if (key == name)
                return panel;
        throw std::runtime_error("no panel " + std::string(name));
    }

    // Read through the panel's children by position, as the board finds them.
    PanelView View(std::string_view name)
    {
        SceneObject& panel = *Panel(name);
        // Child 0 holds the coins, whose own children 1, 2 and 3 are bronze, silver and gold.
        // Child 1 is the bar, with the filling image as its first child, and child 4 is the
        // count's label. Reordering these children in the scene breaks every read made here.
        SceneObject& coins = *panel.Child(0);
        return {panel.Child(4)->Get<Label>()->text, panel.Child(1)->Child(0)->Get<Image>()->FillAmount(),
                coins.Child(1)->ActiveFlag(), coins.Child(2)->ActiveFlag(), coins.Child(3)->ActiveFlag()};
    }

    // Runs frames until every count has long finished.
    void CountToTheEnd() { game.Frames(200); }

    // The panel as it reads after each of `frames` frames, from the first.
    std::vector<PanelView> PerFrame(std::string_view panel, int frames)
    {
        std::vector<PanelView> views;
        for (int i = 0; i < frames; ++i)
        {
            // Start has already put the first count on the panel, so the first view is taken
            // without running a frame. Element i is therefore the panel i frames after Start, and
            // an index from FirstLit can be read the same way.
            if (i > 0)
                game.Frame();
            views.push_back(View(panel));
        }
        return views;
    }
};

std::vector<std::string> Statuses(const std::vector<PanelView>& views)
{
    std::vector<std::string> statuses;
    for (const PanelView& view : views)
        statuses.push_back(view.status);
    return statuses;
}

// The first frame in which a coin is lit, or -1.
int FirstLit(const std::vector<PanelView>& views, bool PanelView::*coin)
{
    // The member pointer picks one of the three flags, so one loop serves bronze, silver and gold.
    // With views showing 0, 3000, 6000, 9000 and 10000 berries, gold is first lit at index 4.
    for (size_t i = 0; i < views.size(); ++i)
        if (views[i].*coin)
            return static_cast<int>(i);
    return -1;
}

TEST_F(AchievementsBoardTest, EmptyStoreShowsZeroOfEveryLimitAfterOneFrame)
{
    // Nothing is stored, so absent keys must count as zero. A zero total still gets its text
    // written, unlike a negative one.
    Start(scenes::kAchievements);
    const std::pair<const char*, const char*> expected[] = {
        {"berries", "0 / 10000"}, {"travel", "0 / 100000"}, {"drinks", "0 / 1000"}, {"rare", "0 / 1000"},
        {"ads", "0 / 100"},       {"runs", "0 / 1000"},     {"alchemist", "0 / 5"}};
    for (const auto& [panel, status] : expected)
    {
        const PanelView view = View(panel);
        EXPECT_EQ(view.status, status) << panel;
        EXPECT_EQ(view.fill, 0.0f) << panel;
        EXPECT_FALSE(view.bronze || view.silver || view.gold) << panel;
        // A title and a line saying what the panel counts, where the board does not look.
        for (int child : {2, 3})
        {
            const Label* label = Panel(panel)->Child(child)->Get<Label>();
            ASSERT_NE(label, nullptr) << panel;
            EXPECT_FALSE(label->text.empty()) << panel;
        }
    }
    EXPECT_TRUE(Board().statusInitialized);
    // Running on must leave a zero total at zero; a count that showed one value too many would
    // read 1 here.
    CountToTheEnd();
    EXPECT_EQ(View("berries").status, "0 / 10000");
}

// One stored value and the panel it should come to rest on. total and potionString are
// alternatives: a row fills at most one of them, and key is used only together with total.
struct EndCase
{
    const char* name;
    const char* panel;
    std::string_view key;
    std::optional<int> total; // stored as an integer
    // A null pointer stores nothing, while "" stores an empty string. AlchemistAbsent and
    // AlchemistEmptyString keep the two apart, and both expect 0 of 5.
    const char* potionString; // or, for the alchemist, this string
    const char* status;
    float fill;
    bool bronze, silver, gold;
};

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// EndCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class AchievementsEndTest : public AchievementsBoardTest, public ::testing::WithParamInterface<EndCase>
{
};

TEST_P(AchievementsEndTest, PanelEndsWithItsCountBarAndCoins)
{
    const EndCase& c = GetParam();
    if (c.total)
        Prefs().SetInt(c.key, *c.total);
    if (c.potionString)
        Prefs().SetString(keys::kPotionString, c.potionString);
    Start(scenes::kAchievements);
    // The coarse steps are about three tenths of the total and end within a hundred of it, so a
    // few of them and at most a hundred single steps make up a count. A total of 1000 takes 104
    // values, well inside the 200 frames run here.
    CountToTheEnd();
    const PanelView view = View(c.panel);
    EXPECT_EQ(view.status, c.status);
    // The bar is the count over the limit, 99 / 1000 = 0.099 for the rare berries, so the
    // comparison has to allow for float rounding.
    EXPECT_FLOAT_EQ(view.fill, c.fill);
    EXPECT_EQ(view.bronze, c.bronze);
    EXPECT_EQ(view.silver, c.silver);
    EXPECT_EQ(view.gold, c.gold);
}

// Several rows sit right at a coin's threshold, where a wrong comparison would show: 99 rare
// berries light nothing while 100 drinks light bronze, and 49 ads miss silver while 500 runs reach
// it.
INSTANTIATE_TEST_SUITE_P(
    Board, AchievementsEndTest,
    ::testing::Values(
        // Capped at the limit: a full bar, and every coin lit on the way up.
        EndCase{"AdsCappedAtTheLimit", "ads", keys::kTotalAdsWatched, 150, nullptr, "100 / 100", 1.0f, true,
                true, true},
        EndCase{"TravelCappedAtTheLimit", "travel", keys::kTotalDistance, 2000000, nullptr, "100000 / 100000",
                1.0f, true, true, true},
        EndCase{"RareBerriesOneShortOfBronze", "rare", keys::kTotalRareBerries, 99, nullptr, "99 / 1000",
                0.099f, false, false, false},
        EndCase{"AdsBronzeOnly", "ads", keys::kTotalAdsWatched, 49, nullptr, "49 / 100", 0.49f, true, false,
                false},
        // The coarse steps 0, 2700, 5400, 8100 jump over bronze, which lights
        // with silver, and stop short of gold.
        EndCase{"BerriesShortOfGold", "berries", keys::kTotalBerries, 9000, nullptr, "9000 / 10000", 0.9f,
                true, true, false},
        EndCase{"RunsAtSilver", "runs", keys::kTotalPlays, 500, nullptr, "500 / 1000", 0.5f, true, true,
                false},
        EndCase{"DrinksAtBronze", "drinks", keys::kTotalDrinks, 100, nullptr, "100 / 1000", 0.1f, true, false,
                false},
        EndCase{"AlchemistCountsTheOnes",
                "alchemist",
                {},
                std::nullopt,
                "10110",
                "3 / 5",
                0.6f,
                true,
                false,
                false},
        EndCase{"AlchemistAllFive", "alchemist", {}, std::nullopt, "11111", "5 / 5", 1.0f, true, true, true},
        EndCase{
            "AlchemistEmptyString", "alchemist", {}, std::nullopt, "", "0 / 5", 0.0f, false, false, false},
        EndCase{
            "AlchemistAbsent", "alchemist", {}, std::nullopt, nullptr, "0 / 5", 0.0f, false, false, false},
        // A negative total leaves the panel as the scene made it.
        EndCase{"NegativeDrinksLeaveThePanelAlone", "drinks", keys::kTotalDrinks, -5, nullptr, "", 0.0f,
                false, false, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

TEST_F(AchievementsBoardTest, NegativeTotalIsKeptAndNeverCounted)
{
    // This is the smallest int, written as a subtraction because 2147483648 does not fit an int
    // literal. Taking a hundred off such a total to find where the coarse steps end would
    // overflow, so it must be turned away before that.
    Prefs().SetInt(keys::kTotalDrinks, -2147483647 - 1);
    Prefs().SetInt(keys::kTotalPlays, 3);
    Start(scenes::kAchievements);
    CountToTheEnd();
    // The total stays as it was read and its counter never leaves zero. The runs panel still
    // reaches 3, so a negative total does not hold up the other panels.
    EXPECT_EQ(Board().cDrink, -2147483647 - 1);
    EXPECT_EQ(Board().icDrink, 0);
    EXPECT_EQ(View("runs").status, "3 / 1000");
}

TEST_F(AchievementsBoardTest, ThousandDrinksCountInCoarseStepsThenByOnesOverAHundredAndFourFrames)
{
    Prefs().SetInt(keys::kTotalDrinks, 1000);
    Start(scenes::kAchievements);
    // The step is three tenths of 1000 and is taken while the count is below 1000 - 100. At 900
    // that no longer holds, so 901 to 1000 follow one a frame, which makes 4 + 100 = 104 values.
    std::vector<std::string> expected = {"0 / 1000", "300 / 1000", "600 / 1000", "900 / 1000"};
    for (int n = 901; n <= 1000; ++n)
        expected.push_back(std::to_string(n) + " / 1000");
    ASSERT_EQ(expected.size(), 104u);

    const std::vector<PanelView> views = PerFrame("drinks", 110);
    std::vector<std::string> statuses = Statuses(views);
    EXPECT_EQ(std::vector<std::string>(statuses.begin(), statuses.begin() + 104), expected);
    // Finished: the panel keeps its last values.
    for (size_t i = 104; i < statuses.size(); ++i)
        EXPECT_EQ(statuses[i], "1000 / 1000");
    // 300 is enough for bronze but not for silver, 600 is enough for silver, and gold waits for
    // 1000 itself, the last of the 104 values and so at index 103.
    EXPECT_EQ(FirstLit(views, &PanelView::bronze), 1);
    EXPECT_EQ(FirstLit(views, &PanelView::silver), 2);
    EXPECT_EQ(FirstLit(views, &PanelView::gold), 103);
    EXPECT_FLOAT_EQ(views[2].fill, 0.6f);
    // The counter moves on once more after 1000 has been shown and rests one past the total.
    EXPECT_EQ(Board().icDrink, 1001);
}

// The first coarse step jumps past bronze: bronze lights with silver.
TEST_F(AchievementsBoardTest, TenThousandBerriesShowFiveValuesAndLightBronzeWithSilver)
{
    Prefs().SetInt(keys::kTotalBerries, 10000);
    Start(scenes::kAchievements);
    const std::vector<PanelView> views = PerFrame("berries", 6);
    const std::vector<std::string> expected = {"0 / 10000",    "3000 / 10000",  "6000 / 10000",
                                               "9000 / 10000", "10000 / 10000", "10000 / 10000"};
    EXPECT_EQ(Statuses(views), expected);
    // 3000 is already enough for silver, so both coins light in one frame. From 9000 another step
    // would make 12000; it is held at 10000, which lights gold.
    EXPECT_EQ(FirstLit(views, &PanelView::bronze), 1);
    EXPECT_EQ(FirstLit(views, &PanelView::silver), 1);
    EXPECT_EQ(FirstLit(views, &PanelView::gold), 4);
}

// A total and the first values its panel shows. The length of shown also sets how many frames are
// looked at, so a row may stop before its count has ended.
struct StepCase
{
    const char* name;
    std::string_view key;
    int total;
    const char* panel;
    std::vector<std::string> shown; // one a frame, from the first
};

void PrintTo(const StepCase& c, std::ostream* os)
{
    *os << c.name;
}

class AchievementsStepTest : public AchievementsBoardTest, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(AchievementsStepTest, CoarseStepStopsAtTheTotalAndTheLastHundredGoByOnes)
{
    const StepCase& c = GetParam();
    Prefs().SetInt(c.key, c.total);
    Start(scenes::kAchievements);
    const int frames = static_cast<int>(c.shown.size());
    EXPECT_EQ(Statuses(PerFrame(c.panel, frames)), c.shown);
}

// The step is three tenths of the total rounded down: 9999 gives 2999 and 101 gives 30.
INSTANTIATE_TEST_SUITE_P(
    Board, AchievementsStepTest,
    ::testing::Values(
        // Step 2999: 8997 + 2999 would pass 9999 and stops at it; then one more and it is finished.
        StepCase{
            "StepStopsAtTheTotal",
            keys::kTotalBerries,
            9999,
            "berries",
            {"0 / 10000", "2999 / 10000", "5998 / 10000", "8997 / 10000", "9999 / 10000", "9999 / 10000"}},
        // Step 30 of 101: only 0 is below 101 - 100, so one coarse step, then ones.
        StepCase{"OneCoarseStepThenOnes",
                 keys::kTotalPlays,
                 101,
                 "runs",
                 {"0 / 1000", "30 / 1000", "31 / 1000", "32 / 1000"}},
        // A hundred or less goes by ones from the start.
        StepCase{"AHundredByOnes", keys::kTotalAdsWatched, 100, "ads", {"0 / 100", "1 / 100", "2 / 100"}}),
    [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

TEST_F(AchievementsBoardTest, AlchemistCountsByOnesAndLightsBronzeAtTwo)
{
    Prefs().SetString(keys::kPotionString, "10110");
    Start(scenes::kAchievements);
    // The total is the number of "1" characters wherever they stand, three in "10110".
    EXPECT_EQ(Board().cAlchemist, 3);
    const std::vector<PanelView> views = PerFrame("alchemist", 5);
    EXPECT_EQ(Statuses(views), (std::vector<std::string>{"0 / 5", "1 / 5", "2 / 5", "3 / 5", "3 / 5"}));
    // A total this small goes up by one a frame from 0, so index 2 is also the value 2. Three
    // potions are not enough for silver.
    EXPECT_EQ(FirstLit(views, &PanelView::bronze), 2);
    EXPECT_EQ(FirstLit(views, &PanelView::silver), -1);
}

TEST_F(AchievementsBoardTest, ALitCoinRingsItsKindsDingAndCoinsLitTogetherRingOnce)
{
    // Ten ads count by ones, so their bronze lights in the tenth frame after Start (1 + 5 + 4),
    // long after the other two panels lit theirs. That lets the test tell a second ding from the
    // first.
    Prefs().SetInt(keys::kTotalAdsWatched, 10);
    // Both light bronze in their second frame (300 of 1000 and 30 of 100).
    Prefs().SetInt(keys::kTotalDrinks, 1000);
    Prefs().SetInt(keys::kTotalPlays, 1000);
    Start(scenes::kAchievements);
    AudioSource& bronze = Get<AudioSource>("BronzeCoinDing");
    EXPECT_EQ(bronze.clip.name, "medal_bronze");
    EXPECT_FALSE(bronze.IsPlaying());
    game.Frame();
    EXPECT_TRUE(Panel("drinks")->Child(0)->Child(1)->ActiveFlag());
    EXPECT_TRUE(Panel("runs")->Child(0)->Child(1)->ActiveFlag());
    EXPECT_TRUE(bronze.IsPlaying());
    game.Frames(5);
    // Five frames of a sixtieth of a second are about 0.083 s, so a ding left to play is past
    // 0.05. Nine frames would bring it to about 0.15; a time below rung at the end therefore means
    // that it was started afresh.
    const float rung = bronze.PlaybackTime();
    EXPECT_GT(rung, 0.05f); // not started again by the second coin
    game.Frames(4);         // the ads panel shows 10 and lights its bronze: a fresh ding
    EXPECT_TRUE(Panel("ads")->Child(0)->Child(1)->ActiveFlag());
    EXPECT_LT(bronze.PlaybackTime(), rung);
}

TEST_F(AchievementsBoardTest, GlintRidesTheGrowingBarAndFadesWhenItStops)
{
    Prefs().SetInt(keys::kTotalPlays, 50);
    Start(scenes::kAchievements);
    SceneObject& bar = *Panel("runs")->Child(1);
    Image& fill = *bar.Child(0)->Get<Image>();
    SceneObject& glint = *bar.FindInChildren("Glint");
    game.Frames(20);
    // The image is placed by its middle, so half the width is taken off to find the left end, and
    // the filled part is added to that. After 20 frames the count is 20 of 1000, a fill of 0.02.
    const float edge = bar.Child(0)->localPosition.x - fill.size.x / 2 + fill.size.x * fill.FillAmount();
    EXPECT_NEAR(glint.localPosition.x, edge, 0.01f);
    EXPECT_GT(glint.Get<Image>()->color.a, 0.9f);
    game.Frames(31 + 60); // finished at 50, then a second to fade
    EXPECT_EQ(glint.Get<Image>()->color.a, 0.0f);
    // The glint stays where the count ended, at 50 / 1000 = 0.05 of the width; only its alpha has
    // gone down.
    const float left = bar.Child(0)->localPosition.x - fill.size.x / 2;
    EXPECT_NEAR(glint.localPosition.x, left + fill.size.x * 0.05f, 0.01f);
}

TEST_F(AchievementsBoardTest, TotalsAreReadAgainWhenNotYetInitialised)
{
    Start(scenes::kAchievements);
    Prefs().SetInt(keys::kTotalPlays, 7);
    // Clearing the flag makes the next frame read the store again. The 7 was written after Start,
    // so the board does not have it yet.
    Board().statusInitialized = false;
    const int shownBefore = Board().icHodophile;
    game.Frame();
    EXPECT_TRUE(Board().statusInitialized);
    EXPECT_EQ(Board().cHodophile, 7);
    EXPECT_EQ(Board().icHodophile, shownBefore); // that frame only reads
    CountToTheEnd();
    EXPECT_EQ(View("runs").status, "7 / 1000");
}

TEST_F(AchievementsBoardTest, CloseButtonStopsTheSoundShowsTheLoadingTipAndReturnsToTheMenu)
{
    Start(scenes::kAchievements);
    SceneObject& loading = Find("LoadingScreen");
    EXPECT_FALSE(loading.ActiveFlag());
    EXPECT_TRUE(Get<AudioSource>("SoundManager").IsPlaying());
    // Five loading frames keep the old scene active, so the loading screen and the stopped music
    // can be looked at before the menu replaces them.
    game.runtime->Loader().loadFrames = 5;
    Press("CloseButton");
    EXPECT_EQ(ActiveIndex(), scenes::kAchievements);
    EXPECT_TRUE(loading.ActiveFlag());
    EXPECT_FALSE(Find("SoundManager").ActiveFlag());
    EXPECT_FALSE(Get<AudioSource>("SoundManager").IsPlaying());
    TipsScript* tips = loading.GetInChildren<TipsScript>();
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->tips.size(), 12u);
    EXPECT_FALSE(tips->Object().Child(2)->Get<Label>()->text.empty());
    game.Frames(6);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

TEST_F(AchievementsBoardTest, BackKeyClosesTheBoard)
{
    Start(scenes::kAchievements);
    game.runtime->PlayerInput().Queue({InputEvent::Kind::Key, {}, "escape"});
    game.Frames(2);
    EXPECT_EQ(ActiveIndex(), scenes::kMenu);
}

TEST_F(AchievementsBoardTest, MenuOpensTheBoard)
{
    // Three tenths of 250 is 75, so the panel shows 0, 75 and 150 and then goes by ones to 250,
    // inside the 200 frames.
    Prefs().SetInt(keys::kTotalBerries, 250);
    Start(scenes::kMenu);
    Press("AchievementsButton");
    ASSERT_EQ(ActiveIndex(), scenes::kAchievements);
    CountToTheEnd();
    EXPECT_EQ(View("berries").status, "250 / 10000");
    EXPECT_TRUE(View("berries").bronze);
}

// A missing setting counts as music on, as for a new player, and a stored 0 silences the board.
struct MusicCase
{
    std::optional<int> setting;
    bool plays;
};

class AchievementsMusicTest : public AchievementsBoardTest, public ::testing::WithParamInterface<MusicCase>
{
};

TEST_P(AchievementsMusicTest, BoardMusicFollowsTheMenuSetting)
{
    if (GetParam().setting)
        Prefs().SetInt(keys::kGameMusic, *GetParam().setting);
    Start(scenes::kAchievements);
    EXPECT_EQ(Get<AudioSource>("SoundManager").IsPlaying(), GetParam().plays);
}

INSTANTIATE_TEST_SUITE_P(Board, AchievementsMusicTest,
                         ::testing::Values(MusicCase{std::nullopt, true}, MusicCase{1, true},
                                           MusicCase{0, false}));

} // namespace
} // namespace moonbrew
