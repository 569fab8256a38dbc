#pragma once

#include <array>

namespace moonbrew
{

class AudioSource;
class Image;
class Label;
class SceneObject;

// The parts of a background chunk, found by their place among its children:
//   child 1                 end anchor: where the next chunk is placed
//   child 0                 content group
//     child 1               berry slot (tag "berry", collider, BerryScript)
//       child 0             berry image (parent of a rare-berry sparkle)
//       child 1             berry label, with its audio source
//     child 2               tree group
//       child 0, 1, 2       hazard colliders, one per tree picture
//       child 3             tree image
struct ChunkParts
{
    SceneObject* endAnchor = nullptr;
    SceneObject* berrySlot = nullptr;
    Image* berryImage = nullptr;
    SceneObject* berryLabelObject = nullptr;
    Label* berryLabel = nullptr;
    std::array<SceneObject*, 3> hazards{};
    Image* treeImage = nullptr;
};

ChunkParts PartsOf(SceneObject& chunk);

} // namespace moonbrew
