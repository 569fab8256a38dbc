#pragma once

#include <vector>

namespace moonbrew
{

// Collider outlines traced from the journey's pictures, so that what hurts is what the player sees.
// Coordinates are in the picture's normalised box: x from -0.5 (left edge) to 0.5 (right edge),
// y from -0.5 (bottom edge) to 0.5 (top edge), y up. Multiply by the picture's size in world units.
struct ArtPoint
{
    float x, y;
};

// Convex, 3 to 8 points, counter-clockwise.
struct ArtPolygon
{
    std::vector<ArtPoint> points;
};

enum ArtTree
{
    ArtTreePine = 0,
    ArtTreeDead = 1,
    ArtTreeVine = 2,
    ArtTreeCount = 3
};

// At most four convex parts covering the hazardous part of tree picture `tree` (0 tree_pine,
// 1 tree_dead, 2 tree_vine), each kept a little inside the drawn outline so that grazing a thorn
// tip does not count. An unknown tree has no parts.
const std::vector<ArtPolygon>& TreeHazardShape(int tree);

// The witch's body in witch_fly_1's box: head and hat crown, torso and skirt, broom, leg and boot.
// Slightly smaller than the drawing; the cape, the hat tip and the lantern do not collide.
const std::vector<ArtPolygon>& WitchShape();

} // namespace moonbrew
