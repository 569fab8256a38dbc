/*
 * Turns the layout constants and art outlines into world-unit geometry, with trees and witch
 * sharing one scaling helper, and derives the witch's mass from the tap constants.
 */
#include "content/JourneyLayout.h"

#include <cmath>

#include "content/ArtShapes.h"

namespace moonbrew::layout
{

namespace
{

// Positive sizes keep each part convex and its winding unchanged.
std::vector<std::vector<Vec2>> Scaled(const std::vector<ArtPolygon>& parts, Vec2 size, Vec2 centre)
{
    std::vector<std::vector<Vec2>> out;
    for (const ArtPolygon& part : parts)
    {
        std::vector<Vec2> points;
        for (const ArtPoint& p : part.points)
            points.push_back({centre.x + p.x * size.x, centre.y + p.y * size.y});
        out.push_back(std::move(points));
    }
    return out;
}

} // namespace

Vec2 TreeCentreInSlot(int tree)
{
    const TreePicture& picture = kTrees[static_cast<size_t>(tree)];
    // The vine's centre lands at y 5 - 1.612 = 3.388, the pine's at -4.3 + 2.108 = -2.192.
    if (picture.hanging)
        return {0.0f, kScreenTop - picture.size.y / 2};
    return {0.0f, kTreeFloorY + picture.size.y / 2};
}

std::vector<std::vector<Vec2>> TreeParts(int tree)
{
    // The -1 from TreeOfSprite yields no parts here, before it can index kTrees.
    if (tree < 0 || tree >= static_cast<int>(kTrees.size()))
        return {};
    return Scaled(TreeHazardShape(tree), kTrees[static_cast<size_t>(tree)].size, TreeCentreInSlot(tree));
}

int TreeOfSprite(std::string_view sprite)
{
    for (size_t k = 0; k < kTrees.size(); ++k)
        if (kTrees[k].slotSprite == sprite)
            return static_cast<int>(k);
    return -1;
}

float WitchMass()
{
    // Speed is sqrt(2 * 9.81 * 2), about 6.26, so the mass is 12 / 6.26, about 1.92.
    const float speed = std::sqrt(2.0f * kGravity * kTapLift);
    return kTapImpulse / speed;
}

std::vector<std::vector<Vec2>> WitchParts()
{
    return Scaled(WitchShape(), kWitchSize, {0.0f, 0.0f});
}

} // namespace moonbrew::layout
