#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Math.h"

namespace moonbrew::layout
{

// Where the journey's world stands, in world units (the camera shows x -8.89
// to 8.89 and y -5 to 5, y up). The scene builder places everything from
// these numbers and the autopilot reads the pictures with them, so both agree
// on what a tree or a berry covers.

// The strip of four chunks, laid end to end from the first one's left end.
inline constexpr int kChunkCount = 4;
inline constexpr float kChunkWidth = 9.0f;
inline constexpr float kFirstChunkX = -8.9f;
// Inside a chunk (origin at its left end, y 0 at the middle of the screen).
inline constexpr float kBerryX = 2.5f;
inline constexpr float kTreeX = 7.0f;

// The forest floor: chunk_ground's bottom edge, and the line the trees stand
// on (a little into the moss, the brambles hide their roots).
inline constexpr float kFloorStripBottom = -4.7f;
inline constexpr float kTreeFloorY = -4.3f;
// The bramble hazard reaches up to here; the sky limit zone starts here.
inline constexpr float kGroundTop = -4.4f;
inline constexpr float kSkyLimitBottom = 4.5f;
inline constexpr float kScreenTop = 5.0f;

// Every tree picture is drawn in one slot box centred on the tree group: the
// game swaps only the sprite, so the three "_slot" pictures share this box and
// carry the drawing, scaled, at the floor line or the top edge.
//
// The sizes leave a way through at the top speed. A tree comes every chunk,
// 0.69 s apart at a speed of 13, and one tap's lift is 2 units, so the witch
// cannot swap the space under a vine for the space over a pine in that time:
// the heights are chosen so that the two overlap. Over a pine or a dead tree
// her centre must stay above about 0.1 and -0.5, under a vine below about 1.5.
inline constexpr Vec2 kTreeSlotSize{3.4f, 10.0f};

struct TreePicture
{
    std::string_view slotSprite; // drawn in the slot box
    Vec2 size;                   // the drawing in the slot, world units
    bool hanging;                // hangs from the top edge instead of standing on the floor
};

// Indexed like TreeHazardShape: pine, dead tree, vine.
inline constexpr std::array<TreePicture, 3> kTrees = {{
    {"tree_pine_slot", {2.04f, 4.216f}, false},  // tree_pine.svg at 0.68
    {"tree_dead_slot", {2.788f, 3.772f}, false}, // tree_dead.svg at 0.82
    {"tree_vine_slot", {1.612f, 3.224f}, true},  // tree_vine.svg at 0.62
}};

// The drawing's centre relative to the slot's centre (the tree group's origin).
Vec2 TreeCentreInSlot(int tree);
// The hazard parts of tree `tree` (TreeHazardShape) in the tree group's
// coordinates: convex, counter-clockwise.
std::vector<std::vector<Vec2>> TreeParts(int tree);
// Which tree a slot sprite shows; -1 for none (the empty picture).
int TreeOfSprite(std::string_view sprite);

// Berries: the picture and its round body (see the art's README).
inline constexpr float kBerrySize = 0.9f;
inline constexpr float kBerryRadius = 0.33f * kBerrySize;
inline constexpr Vec2 kBerryBodyOffset{0.0f, -0.06f * kBerrySize};

// The witch, and how high one tap lifts her. The journey's tap is an impulse
// of 12 that starts from rest; lift = v^2 / 2g with v = impulse / mass.
// She starts high, so that the glide after the starting tap lasts two seconds.
inline constexpr Vec2 kWitchStart{-4.5f, 2.0f};
inline constexpr Vec2 kWitchSize{1.7f, 1.19f};
inline constexpr float kGravity = 9.81f;
inline constexpr float kTapImpulse = 12.0f;
inline constexpr float kTapLift = 2.0f;
float WitchMass();
// WitchShape scaled to her size, relative to her centre.
std::vector<std::vector<Vec2>> WitchParts();

// Collision categories: each collider's category must be in the other's mask.
inline constexpr std::uint16_t kChunkBit = 1 << 1;   // a chunk's own recycling box
inline constexpr std::uint16_t kLimiterBit = 1 << 2; // the recycling zone left of the screen
inline constexpr std::uint16_t kWitchBit = 1 << 3;
inline constexpr std::uint16_t kHazardBit = 1 << 4; // trees and the brambles
inline constexpr std::uint16_t kBerryBit = 1 << 5;
inline constexpr std::uint16_t kSkyBit = 1 << 6;

// Drawing depth of the world layers (far first) and order at equal depth.
inline constexpr float kSkyZ = 50.0f;
inline constexpr float kMoonZ = 40.0f;
inline constexpr float kFarZ = 30.0f;
inline constexpr float kMidZ = 20.0f;
inline constexpr float kForegroundZ = -1.0f; // brambles and the mist band, over the chunks
inline constexpr int kFloorOrder = 0;
inline constexpr int kBerryOrder = 1;
inline constexpr int kSparkleOrder = 2;
inline constexpr int kTreeOrder = 3;
inline constexpr int kAuraOrder = 9;
inline constexpr int kWitchOrder = 10;
inline constexpr int kExplosionOrder = 20;

} // namespace moonbrew::layout
