/*
 * Checks the journey scene as it is built, rather than a run through it: references, named parts,
 * starting states, collision filters and the geometry that makes the flight playable. The tests
 * open the scene and compare its objects with the constants and outlines of the layout, and one
 * also reads the tree pictures from the asset folder. Lengths are in world units with y up, except
 * in the check of the screen controls, which converts to canvas pixels with y down. Only the last
 * few tests start the flight, to look at the controls and the sliding backdrop.
 */
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "JourneyTestSupport.h"
#include "content/JourneyLayout.h"
#include "journey/ParallaxLayer.h"
#include "platform/Renderer.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

// Lists the reference fields of a behaviour that are still empty.
class MissingReferences : public FieldVisitorBase
{
public:
    // Names of the empty fields, in the order in which the behaviour presents them.
    std::vector<std::string> missing;

    // Only fields that refer to something are overridden here; a field of another kind never
    // reaches Check and so is not reported.
    void Field(const char* name, SceneObject*& value) override { Check(name, value != nullptr); }
    void Field(const char* name, Component*& value) override { Check(name, value != nullptr); }
    // A sprite is held by value, so there is no null to test for: one without a name counts as
    // unset.
    void Field(const char* name, Sprite& value) override { Check(name, !value.name.empty()); }
    void Field(const char* name, AudioClip& value) override { Check(name, static_cast<bool>(value)); }
    // An empty list counts as missing, and so does a list with a single null in it; either way the
    // field is named once.
    void Field(const char* name, std::vector<SceneObject*>& value) override
    {
        Check(name, !value.empty() && std::find(value.begin(), value.end(), nullptr) == value.end());
    }
    void Field(const char* name, std::vector<Sprite>& value) override
    {
        Check(name, !value.empty() && std::none_of(value.begin(), value.end(),
                                                   [](const Sprite& s) { return s.name.empty(); }));
    }

private:
    void Check(const char* name, bool set)
    {
        if (!set)
            missing.push_back(name);
    }
};

TEST_F(JourneyTest, EveryReferenceOfTheSceneBehavioursIsSet)
{
    OpenJourney();
    for (SceneObject* o : Active().AllObjects())
        for (Behaviour* b : o->GetAll<Behaviour>())
        {
            // A fresh visitor for each behaviour keeps the reported names apart. The expectation
            // does not stop the test, so one run lists every gap.
            MissingReferences check;
            b->VisitFields(check);
            EXPECT_TRUE(check.missing.empty())
                << o->name << "." << b->TypeName() << " misses " << ::testing::PrintToString(check.missing);
        }
}

TEST_F(JourneyTest, ControllerHandsOutTheBerriesByIdAndTheTreesInHazardOrder)
{
    OpenJourney();
    const GameController& gc = Gc();
    // The size is asserted before the list is indexed. Place 0 holds the null berry, so a berry's
    // id is its index without any shift: berries[3] is berry_3.
    ASSERT_EQ(gc.berries.size(), 10u);
    EXPECT_EQ(gc.berries[0], gc.nullBerry);
    for (int id = 1; id <= 9; ++id)
        EXPECT_EQ(gc.berries[static_cast<size_t>(id)].name, "berry_" + std::to_string(id));
    ASSERT_EQ(gc.trees.size(), 3u);
    // The hazard that ManageTreeColliders switches on for tree k is child k: the same picture.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(layout::TreeOfSprite(gc.trees[static_cast<size_t>(k)].name), k);
}

// The starting state means active in the tree: a part under a hidden parent counts as hidden, even
// if its own flag is on.
struct NamedPart
{
    const char* name;
    bool activeAtStart;
};

class JourneyPartTest : public JourneyTest, public ::testing::WithParamInterface<NamedPart>
{
};

// The headless driver, the autopilot and the tests find these by name.
TEST_P(JourneyPartTest, PartExistsWithItsStartingState)
{
    OpenJourney();
    EXPECT_EQ(Find(GetParam().name).ActiveInTree(), GetParam().activeAtStart);
}

// Numbered families are represented by samples, such as bg1 and bg4 or effect1 and effect5.
INSTANTIATE_TEST_SUITE_P(
    Journey, JourneyPartTest,
    ::testing::Values(NamedPart{"Main Camera", true}, NamedPart{"GameController", true},
                      NamedPart{"bg1", true}, NamedPart{"bg4", true}, NamedPart{"Limiter", true},
                      NamedPart{"Witch", true}, NamedPart{"effect1", false}, NamedPart{"effect5", false},
                      NamedPart{"Ground", true}, NamedPart{"SkyLimit", true}, NamedPart{"EnergyBar", true},
                      NamedPart{"DistanceLabel", true}, NamedPart{"LowEnergyWarning", false},
                      NamedPart{"RedAlert", true}, NamedPart{"TapToStartPicture", true},
                      NamedPart{"TapToStart", true}, NamedPart{"Holder1Button", true},
                      NamedPart{"Holder3Button", true}, NamedPart{"DoubleEnergyImage", false},
                      NamedPart{"JourneyMusic", false}, NamedPart{"CrashedScreen", false},
                      NamedPart{"WatchAdButton", false}, NamedPart{"SkipAdButton", false},
                      NamedPart{"GameOverPanel", false}, NamedPart{"YourScoreText", false},
                      NamedPart{"BestScoreText", false}, NamedPart{"RestartButton", false},
                      NamedPart{"HomeButton", false}, NamedPart{"RewardPanel", false},
                      NamedPart{"RewardImage", false}, NamedPart{"CloseRewardButton", false},
                      NamedPart{"LoadingScreen", false}));

// Switching off a parent takes its children along, so hiding the picture is enough to leave no
// start control for a second tap.
TEST_F(JourneyTest, HidingTheTapPictureAlsoRemovesTheStartControl)
{
    OpenJourney();
    EXPECT_TRUE(Find("TapToStart").IsDescendantOf(Find("TapToStartPicture")));
}

TEST_F(JourneyTest, OnlyStartingTreesHaveALiveHazard)
{
    OpenJourney();
    for (int i = 0; i < 4; ++i)
    {
        const ChunkParts parts = Chunk(i);
        // A sprite that is no tree gives a negative number, which matches none of the three
        // hazards, so all must be off. For tree 1 the expected flags are off, on, off.
        const int tree = layout::TreeOfSprite(parts.treeImage->sprite.name);
        EXPECT_EQ(tree < 0, i == 0) << "chunk " << i << ": only the first chunk starts without a tree";
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(parts.hazards[static_cast<size_t>(k)]->ActiveFlag(), k == tree)
                << "chunk " << i << " hazard " << k;
    }
}

// Both sides must agree. With category 1 and mask 2 against category 2 and mask 4, the second box
// is wanted by the first, but 1 & 4 is 0, so they do not meet.
bool Meet(const Collider& a, const Collider& b)
{
    return (a.category & b.mask) != 0 && (b.category & a.mask) != 0;
}

TEST_F(JourneyTest, LimiterMeetsOnlyTheChunksOwnBoxesAndTheWitchMeetsEveryHazard)
{
    OpenJourney();
    const Collider& limiter = *Find("Limiter").Get<Collider>();
    std::vector<const Collider*> witch;
    for (const Collider* c : Witch().GetAll<Collider>())
        witch.push_back(c);
    ASSERT_FALSE(witch.empty());
    for (SceneObject* o : Active().AllObjects())
        for (const Collider* c : o->GetAll<Collider>())
        {
            if (c == &limiter)
                continue;
            // The name must begin with "bg" and the object must be a root, so that nothing inside
            // a chunk passes for the chunk's own box.
            const bool chunkBox = o->name.rfind("bg", 0) == 0 && o->Parent() == nullptr;
            // This check stands before the witch is skipped, so it also requires that she never
            // meets the limiter.
            EXPECT_EQ(Meet(*c, limiter), chunkBox) << o->name;
            if (o == &Witch())
                continue;
            const bool touchable = o->tag == "danger" || o->tag == "berry" || o->tag == "skyLimit";
            EXPECT_EQ(Meet(*c, *witch.front()), touchable) << o->name;
            // Everything reaching this line must be a trigger: it reports an overlap without
            // pushing the witch aside.
            EXPECT_TRUE(c->isTrigger) << o->name;
        }
}

// The drawing inside each tree slot picture must stand where the hazard
// outline expects it, or the witch dies in thin air.
TEST_F(JourneyTest, TreeSlotPicturesPlaceTheirDrawingWhereTheLayoutSays)
{
    OpenJourney();
    for (int k = 0; k < 3; ++k)
    {
        const layout::TreePicture& tree = layout::kTrees[static_cast<size_t>(k)];
        std::ifstream file(AssetFolder() / "art" / (std::string(tree.slotSprite) + ".svg"));
        ASSERT_TRUE(file) << tree.slotSprite;
        std::stringstream text;
        text << file.rdbuf();
        // The text needs a named string that outlives the match, because the match results point
        // into it.
        const std::string svg = text.str();
        EXPECT_NE(svg.find("viewBox=\"0 0 340 1000\""), std::string::npos) << tree.slotSprite;
        std::smatch m;
        // The pattern accepts plain non-negative numbers with one space between them. A comma or a
        // minus sign in the picture's transform makes this assertion fail.
        ASSERT_TRUE(
            std::regex_search(svg, m, std::regex(R"(<g transform="translate\(([0-9.]+) ([0-9.]+)\)\">)")))
            << tree.slotSprite;
        // viewBox units are hundredths of a world unit, y down from the slot's top.
        const float left = std::stof(m[1]) / 100.0f - layout::kTreeSlotSize.x / 2;
        const float top = layout::kTreeSlotSize.y / 2 - std::stof(m[2]) / 100.0f;
        const Vec2 centre = layout::TreeCentreInSlot(k);
        EXPECT_NEAR(left + tree.size.x / 2, centre.x, 1e-3f) << tree.slotSprite;
        EXPECT_NEAR(top - tree.size.y / 2, centre.y, 1e-3f) << tree.slotSprite;
    }
}

TEST_F(JourneyTest, AtTopSpeedTheSpaceUnderAVineAndOverAStandingTreeOverlap)
{
    // Trees come 0.69 s apart at the top speed, too close for the witch to
    // trade the space under a vine for the space over a pine: the heights her
    // centre may take past each kind must share a band she can keep to.
    float witchTop = -1e9f, witchBottom = 1e9f;
    for (const std::vector<Vec2>& part : layout::WitchParts())
        for (Vec2 p : part)
        {
            witchTop = std::max(witchTop, p.y);
            witchBottom = std::min(witchBottom, p.y);
        }
    // Gives the bound for the height of the witch's centre: the highest allowed under a hanging
    // tree, the lowest allowed over a standing one. If a vine reaches down to 1 and her top is 0.5
    // above her centre, she must stay below 0.5. The whole outlines are used, whatever their x, so
    // the bound holds at every moment of the passage.
    const auto centreLimit = [&](int tree)
    {
        const bool hanging = layout::kTrees[static_cast<size_t>(tree)].hanging;
        float limit = hanging ? 1e9f : -1e9f;
        for (const std::vector<Vec2>& part : layout::TreeParts(tree))
            for (Vec2 p : part)
                limit = hanging ? std::min(limit, p.y - witchTop) : std::max(limit, p.y - witchBottom);
        return limit;
    };
    const float underVine = centreLimit(2);
    // Trees 0 and 1 stand and tree 2 hangs. The difference of the two bounds is the shared band,
    // which must be more than 1.2 units high.
    for (int standing : {0, 1})
    {
        const float over = centreLimit(standing);
        EXPECT_GT(underVine - over, 1.2f) << "tree " << standing << " and the vine leave too thin a band";
        // At the lowest centre height that clears the tree, her top must still be more than 2
        // units below the sky limit; the check under the vine mirrors this for the ground.
        EXPECT_LT(over + witchTop, layout::kSkyLimitBottom - 2.0f) << "no room over tree " << standing;
    }
    EXPECT_GT(underVine + witchBottom, layout::kGroundTop + 2.0f) << "no room under the vine";
}

TEST_F(JourneyTest, NoBerryPassesUnderTheHudBeforeItReachesTheWitch)
{
    OpenJourney();
    // The flight has to be under way, since the start picture is gone by then and only the
    // controls seen while flying matter.
    TapToStart();
    game.Frame();
    // Canvas pixels: 72 to a world unit, y down from the top of the screen.
    const auto canvasY = [](float worldY)
    {
        return (5.0f - worldY) * 72.0f;
    };
    // Adding 8.89, half the screen's width of 17.78 units, moves the zero from the middle to the
    // left edge.
    const float witchLeft = (layout::kWitchStart.x - layout::kWitchSize.x / 2 + 8.89f) * 72.0f;
    // Berries hang in lanes 2 units up to 3 units down from the middle.
    const float highestBerryTop = canvasY(2.0f + layout::kBerrySize / 2);
    const float lowestBerryBottom = canvasY(-3.0f - layout::kBerrySize / 2);
    for (SceneObject* o : Find("Hud").Children())
    {
        const Image* image = o->Get<Image>();
        if (!o->ActiveInTree() || !image || image->color.a == 0.0f || o->name == "RedAlert")
            continue;
        const Vec2 at = ScreenPoint(*o);
        const float left = at.x - image->size.x / 2, right = at.x + image->size.x / 2;
        const float top = at.y - image->size.y / 2, bottom = at.y + image->size.y / 2;
        // Berries travel to the left, so a picture that ends before the witch's left side can only
        // hide berries she has already passed. Any other picture must lie wholly above or wholly
        // below the lanes.
        const bool pastTheWitch = right < witchLeft;
        const bool clearOfTheLanes = bottom < highestBerryTop || top > lowestBerryBottom;
        EXPECT_TRUE(pastTheWitch || clearOfTheLanes) << o->name << " covers berry lanes at x " << left
                                                     << " to " << right << ", y " << top << " to " << bottom;
    }
}

TEST_F(JourneyTest, BackdropLayersSlideAtTheirShareOfTheWorldSpeedOnlyWhileFlying)
{
    OpenJourney();
    SceneObject& far = Find("FarLayer");
    SceneObject& mid = Find("MidLayer");
    const float farStart = far.localPosition.x;
    game.RunFor(1.0f);
    EXPECT_EQ(far.localPosition.x, farStart);

    TapToStart();
    Witch().SetActive(false); // nothing may end the run
    const float chunkBefore = ChunkObject(1).WorldPosition().x;
    const float farBefore = far.localPosition.x;
    const float midBefore = mid.localPosition.x;
    game.RunFor(2.0f);
    // The speed grows during the run, so the distance is measured on a chunk instead of being
    // worked out from a speed. The assertion after it makes sure that there was enough movement to
    // compare.
    const float world = chunkBefore - ChunkObject(1).WorldPosition().x;
    ASSERT_GT(world, 3.0f);
    EXPECT_NEAR(farBefore - far.localPosition.x, world * far.Get<ParallaxLayer>()->factor, 1e-3f);
    EXPECT_NEAR(midBefore - mid.localPosition.x, world * mid.Get<ParallaxLayer>()->factor, 1e-3f);
}

TEST_F(JourneyTest, BackdropLayerStepsBackOneTileWhenItHasSlidOne)
{
    OpenJourney();
    TapToStart();
    Witch().SetActive(false);
    SceneObject& mid = Find("MidLayer");
    const float tile = mid.Get<ParallaxLayer>()->tileWidth;
    ASSERT_GT(tile, 17.78f) << "one tile must cover the screen";
    // The layer is set just short of a full tile, so the next frame carries it past the edge.
    // Stepping back adds one tile and keeps the overshoot: with a tile of 20, a slide to -20.01
    // becomes -0.01. Without the step it would remain near -20.
    mid.localPosition.x = -tile + 0.001f;
    game.Frame();
    EXPECT_LE(mid.localPosition.x, 0.0f);
    EXPECT_GT(mid.localPosition.x, -1.0f);
}

} // namespace
} // namespace moonbrew
