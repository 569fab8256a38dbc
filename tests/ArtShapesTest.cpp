/*
 * Checks the polygons used as colliders for the trees and the witch, first their form and then
 * where they lie in the picture. AllShapes feeds the form test, while the placement tests probe
 * single points and the lowest and highest corners. The point probes rely on every part being
 * convex and counter-clockwise, which is just what the form test establishes, so a failure there
 * makes the other results unreliable.
 */
#include "content/ArtShapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace moonbrew
{
namespace
{

struct ShapeCase
{
    std::string name;
    // Borrowed from the shape function, which returns a reference; the vector has to outlive this
    // case.
    const std::vector<ArtPolygon>* parts;
    size_t maxParts;
};

std::vector<ShapeCase> AllShapes()
{
    return {
        {"tree_pine", &TreeHazardShape(ArtTreePine), 4},
        {"tree_dead", &TreeHazardShape(ArtTreeDead), 4},
        {"tree_vine", &TreeHazardShape(ArtTreeVine), 4},
        {"witch", &WitchShape(), 8},
    };
}

// Twice the signed area of the turn a -> b -> c; positive when it turns left (y up).
float Cross(const ArtPoint& a, const ArtPoint& b, const ArtPoint& c)
{
    // For (0,0), (1,0), (1,1) this is 1 x 1 - 0 x 0 = 1, a left turn. Three points on one line
    // give 0.
    return (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
}

// Walks the edges and rejects a point lying to the right of one of them. Points on an edge count
// as inside, since their cross product is 0. This holds only for convex, counter-clockwise
// polygons, and a polygon without points would contain everything.
bool Contains(const ArtPolygon& polygon, const ArtPoint& p)
{
    const std::vector<ArtPoint>& pts = polygon.points;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        // The modulo closes the outline by joining the last point to the first.
        if (Cross(pts[i], pts[(i + 1) % pts.size()], p) < 0.0f)
        {
            return false;
        }
    }
    return true;
}

// A shape is the union of its parts, so one hit is enough; an empty list contains nothing.
bool AnyContains(const std::vector<ArtPolygon>& parts, const ArtPoint& p)
{
    return std::any_of(parts.begin(), parts.end(), [&](const ArtPolygon& part) { return Contains(part, p); });
}

float LowestY(const std::vector<ArtPolygon>& parts)
{
    // Starts above the box, whose top is 0.5, so any point inside the box replaces it. An empty
    // list returns 1.
    float lowest = 1.0f;
    for (const ArtPolygon& part : parts)
    {
        for (const ArtPoint& p : part.points)
        {
            lowest = std::min(lowest, p.y);
        }
    }
    return lowest;
}

float HighestY(const std::vector<ArtPolygon>& parts)
{
    // Starts below the box for the same reason; an empty list returns -1.
    float highest = -1.0f;
    for (const ArtPolygon& part : parts)
    {
        for (const ArtPoint& p : part.points)
        {
            highest = std::max(highest, p.y);
        }
    }
    return highest;
}

TEST(ArtShapesTest, EveryPartIsAConvexCounterClockwisePolygonInsideItsBox)
{
    for (const ShapeCase& shape : AllShapes())
    {
        SCOPED_TRACE(shape.name);
        // Without this an empty shape would pass, as the loop below would check nothing.
        ASSERT_FALSE(shape.parts->empty());
        EXPECT_LE(shape.parts->size(), shape.maxParts);
        for (size_t k = 0; k < shape.parts->size(); ++k)
        {
            SCOPED_TRACE("part " + std::to_string(k));
            const std::vector<ArtPoint>& pts = (*shape.parts)[k].points;
            ASSERT_GE(pts.size(), 3u);
            ASSERT_LE(pts.size(), 8u);
            for (size_t i = 0; i < pts.size(); ++i)
            {
                const ArtPoint& p = pts[i];
                // The box has side 1 and is centred on the origin, so both coordinates run from
                // -0.5 to 0.5.
                EXPECT_GE(p.x, -0.5f);
                EXPECT_LE(p.x, 0.5f);
                EXPECT_GE(p.y, -0.5f);
                EXPECT_LE(p.y, 0.5f);
                // Every corner turns left: convex, counter-clockwise, no repeated or collinear points.
                EXPECT_GT(Cross(p, pts[(i + 1) % pts.size()], pts[(i + 2) % pts.size()]), 0.0f)
                    << "at corner " << i;
            }
        }
    }
}

TEST(ArtShapesTest, TreesStandOnTheBottomEdgeAndTheVineHangsFromTheTop)
{
    // The lead places growing trees by their base and the vine by its top, so the colliders must agree.
    const float nearEdge = 0.45f;
    // The edges lie at 0.5 from the centre, so a shape must come within 0.05 of its edge to count
    // as touching it.
    EXPECT_LT(LowestY(TreeHazardShape(ArtTreePine)), -nearEdge);
    EXPECT_LT(LowestY(TreeHazardShape(ArtTreeDead)), -nearEdge);
    EXPECT_GT(HighestY(TreeHazardShape(ArtTreeVine)), nearEdge);
    // The vine must also end short of the bottom, or it would close the gap beneath it.
    EXPECT_GT(LowestY(TreeHazardShape(ArtTreeVine)), -nearEdge);
    EXPECT_TRUE(AnyContains(TreeHazardShape(ArtTreeVine), {0.0f, 0.48f}));
    EXPECT_FALSE(AnyContains(TreeHazardShape(ArtTreeVine), {0.0f, -0.48f}));
    EXPECT_TRUE(AnyContains(TreeHazardShape(ArtTreePine), {0.0f, -0.45f}));
    EXPECT_TRUE(AnyContains(TreeHazardShape(ArtTreeDead), {0.0f, -0.3f}));
}

TEST(ArtShapesTest, WitchBodyCoversHerSeatButNotTheEmptyCorners)
{
    const std::vector<ArtPolygon>& witch = WitchShape();
    // Her torso just above the broom, and the broom stick in front of her.
    EXPECT_TRUE(AnyContains(witch, {0.05f, 0.0f}));
    EXPECT_TRUE(AnyContains(witch, {0.3f, -0.12f}));
    // The picture's corners are empty sky.
    for (const ArtPoint corner :
         {ArtPoint{-0.49f, 0.49f}, ArtPoint{0.49f, 0.49f}, ArtPoint{-0.49f, -0.49f}, ArtPoint{0.49f, -0.49f}})
    {
        EXPECT_FALSE(AnyContains(witch, corner)) << corner.x << ", " << corner.y;
    }
}

TEST(ArtShapesTest, UnknownTreeHasNoParts)
{
    // Ids outside the known trees give an empty list, so a caller can loop over the result without
    // checking the id first.
    EXPECT_TRUE(TreeHazardShape(-1).empty());
    EXPECT_TRUE(TreeHazardShape(ArtTreeCount).empty());
}

} // namespace
} // namespace moonbrew
