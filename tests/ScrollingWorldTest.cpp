/*
 * Checks how four background chunks are recycled into an endless strip. Most tests open the
 * journey and call GetNext with a chunk's name, which moves that chunk to the end anchor of the
 * one before it, picks a new tree, hazard and berry for it, and adds one to the score, shown as
 * ten metres. They then read the chunk's parts and compare them with the controller's tables. The
 * last test lets the strip scroll by itself and checks that the chunks still join up in order.
 */
#include <map>

#include "JourneyTestSupport.h"

namespace moonbrew
{
namespace
{

using test::JourneyTest;

// Chunk indices count from zero while the names count from one, so "bg1" is chunk 0.
struct RecycleCase
{
    const char* name;
    int chunk;
    // The chunk whose end anchor receives the recycled one, normally (chunk + 3) % 4: chunk 0 goes
    // behind chunk 3.
    int behind;
};

// JourneyTest is already a fixture, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class RecycleOrderTest : public JourneyTest, public ::testing::WithParamInterface<RecycleCase>
{
};

TEST_P(RecycleOrderTest, ChunkMovesToTheEndAnchorOfTheOneBeforeIt)
{
    OpenJourney();
    // Taken before the call and by value. Where a chunk lands on its own anchor, the anchor moves
    // along with it, and reading it afterwards would give a place one chunk further on.
    const Vec3 anchor = Chunk(GetParam().behind).endAnchor->WorldPosition();
    Gc().GetNext(GetParam().name);
    const Vec3 at = ChunkObject(GetParam().chunk).WorldPosition();
    EXPECT_NEAR(at.x, anchor.x, 1e-4);
    EXPECT_NEAR(at.y, anchor.y, 1e-4);
    EXPECT_EQ(at.z, anchor.z);
    EXPECT_EQ(Gc().score, 1.0f);
    EXPECT_EQ(DistanceText(), "Distance : 10 m");
}

INSTANTIATE_TEST_SUITE_P(World, RecycleOrderTest,
                         ::testing::Values(RecycleCase{"bg1", 0, 3}, RecycleCase{"bg2", 1, 0},
                                           RecycleCase{"bg3", 2, 1}, RecycleCase{"bg4", 3, 2},
                                           // Any other name recycles chunk 0 onto its own end anchor.
                                           RecycleCase{"Witch", 0, 0}, RecycleCase{"", 0, 0}));

TEST_F(JourneyTest, RecycleRefillsTheChunkWithAMatchingTreeAndABerry)
{
    OpenJourney();
    GameController& gc = Gc();
    for (int round = 0; round < 40; ++round)
    {
        const int c = round % 4;
        // Switched on first, so the check below proves that recycling hides the label and not that
        // it was hidden anyway.
        Chunk(c).berryLabelObject->SetActive(true);
        gc.GetNext("bg" + std::to_string(c + 1));
        const ChunkParts parts = Chunk(c);
        // The tree is recognised by its sprite. The same index then picks the hazard, because
        // trees and hazards run in parallel; -1 means no match and must stop the test before it is
        // used as an index.
        int tree = -1;
        for (int k = 0; k < 3; ++k)
            if (parts.treeImage->sprite == gc.trees[static_cast<size_t>(k)])
                tree = k;
        ASSERT_GE(tree, 0);
        EXPECT_EQ(parts.treeImage->color.a, 1.0f);
        // Exactly one hazard is active, the one that fits the tree shown.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(parts.hazards[static_cast<size_t>(k)]->ActiveFlag(), k == tree);
        EXPECT_EQ(parts.hazards[static_cast<size_t>(tree)]->tag, "danger");
        const int id = parts.berrySlot->Get<BerryScript>()->berryID;
        EXPECT_EQ(parts.berryImage->sprite, gc.berries[static_cast<size_t>(id)]);
        EXPECT_FALSE(parts.berryLabelObject->ActiveFlag());
        // The distance counts recycles of all chunks together: round 0 shows 10 m and round 39
        // shows 400 m.
        EXPECT_EQ(DistanceText(), "Distance : " + std::to_string((round + 1) * 10) + " m");
    }
}

TEST_F(JourneyTest, RecycleChancesFollowTheBerryTable)
{
    OpenJourney();
    // Enough rounds for the tolerance of 0.012: a chance of 1/6 has a standard deviation of about
    // 0.0024 over 24000 draws, so the limit is some five deviations away.
    constexpr int kRounds = 24000;
    std::map<int, int> ids;
    std::map<int, int> heights;
    std::map<std::string, int> treesShown;
    for (int round = 0; round < kRounds; ++round)
    {
        Gc().GetNext("bg2");
        const ChunkParts parts = Chunk(1);
        ids[parts.berrySlot->Get<BerryScript>()->berryID]++;
        heights[static_cast<int>(parts.berrySlot->localPosition.y)]++;
        treesShown[parts.treeImage->sprite.name]++;
    }
    // Berries 1 to 3 share one half and 6 to 9 the other: 3 * 1/6 + 4 * 1/8 = 1.
    const std::map<int, double> expected = {{1, 1 / 6.0}, {2, 1 / 6.0}, {3, 1 / 6.0}, {6, 1 / 8.0},
                                            {7, 1 / 8.0}, {8, 1 / 8.0}, {9, 1 / 8.0}};
    // Comparing the sizes first catches a berry outside the table. It must precede the loop, since
    // ids[id] inserts a zero for a missing berry.
    ASSERT_EQ(ids.size(), expected.size());
    for (const auto& [id, chance] : expected)
        EXPECT_NEAR(ids[id] / double(kRounds), chance, 0.012) << "berry " << id;
    ASSERT_EQ(heights.size(), 6u);
    for (int y = -3; y <= 2; ++y)
        EXPECT_NEAR(heights[y] / double(kRounds), 1 / 6.0, 0.012) << "height " << y;
    EXPECT_EQ(treesShown.size(), 3u);
}

TEST_F(JourneyTest, GreenEffectDisarmsNewChunksUntilItEnds)
{
    OpenJourney();
    Gc().greenAction = true;
    Gc().GetNext("bg1");
    ChunkParts parts = Chunk(0);
    EXPECT_EQ(parts.treeImage->color.a, 0.75f);
    // Only the active hazard can be hit, so the tags of the others are not looked at.
    for (SceneObject* h : parts.hazards)
        if (h->ActiveFlag())
        {
            EXPECT_EQ(h->tag, "notdanger");
        }
    Gc().greenAction = false;
    // The same chunk is recycled again to show that both the tree's alpha and the hazard's tag are
    // set back.
    Gc().GetNext("bg1");
    parts = Chunk(0);
    EXPECT_EQ(parts.treeImage->color.a, 1.0f);
    for (SceneObject* h : parts.hazards)
        if (h->ActiveFlag())
        {
            EXPECT_EQ(h->tag, "danger");
        }
}

TEST_F(JourneyTest, VioletEffectPlacesRareBerriesEachWithOneMoreSparkle)
{
    OpenJourney();
    Gc().violetAction = true;
    for (int round = 1; round <= 3; ++round)
    {
        Gc().GetNext("bg3");
        const ChunkParts parts = Chunk(2);
        const int id = parts.berrySlot->Get<BerryScript>()->berryID;
        // These two berries are absent from the ordinary table above.
        EXPECT_TRUE(id == 4 || id == 5) << id;
        // The same chunk is used each time and the children add up: one after the first round,
        // three after the third.
        EXPECT_EQ(parts.berryImage->Object().ChildCount(), round);
    }
}

TEST_F(JourneyTest, ScrollingStripRecyclesAtTheLimiterWithoutGaps)
{
    OpenJourney();
    FlyWithoutWitch();
    const float speedAtStart = Gc().movementSpeed;
    const float x = ChunkObject(2).WorldPosition().x;
    game.Frame();
    // One frame moves the strip left by speed times frame length.
    EXPECT_NEAR(ChunkObject(2).WorldPosition().x, x - speedAtStart * HeadlessDriver::kFrame, 0.01f);
    // No chunk reaches the limiter while it can still be seen.
    game.RunFor(30.0f);
    const int recycled = static_cast<int>(Gc().score);
    EXPECT_GE(recycled, 8);
    EXPECT_EQ(DistanceText(), "Distance : " + std::to_string(recycled * 10) + " m");
    for (int i = 0; i < 4; ++i)
    {
        const float right = Chunk(i).endAnchor->WorldPosition().x;
        EXPECT_GT(right, -11.0f) << "chunk " << i << " passed the limiter without a recycle";
    }
    // Each chunk follows the one before it in the recycling order, end to end.
    std::vector<std::pair<float, int>> order;
    for (int i = 0; i < 4; ++i)
        order.emplace_back(ChunkObject(i).WorldPosition().x, i);
    std::sort(order.begin(), order.end());
    for (size_t k = 1; k < order.size(); ++k)
    {
        const float gap = order[k].first - Chunk(order[k - 1].second).endAnchor->WorldPosition().x;
        // The tolerance leaves room for chunks that were recycled in different frames.
        EXPECT_NEAR(gap, 0.0f, 0.3f);
        // The order wraps round: chunk 3 is followed by chunk 0, since (3 + 1) % 4 = 0.
        EXPECT_EQ((order[k - 1].second + 1) % 4, order[k].second);
    }
}

} // namespace
} // namespace moonbrew
