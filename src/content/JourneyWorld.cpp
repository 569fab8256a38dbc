#include <array>
#include <string>

#include "content/ArtShapes.h"
#include "state/Tags.h"
#include "content/JourneyLayout.h"
#include "content/JourneyParts.h"
#include "journey/ParallaxLayer.h"
#include "journey/BGmovementScript.h"
#include "journey/BerryScript.h"
#include "journey/GameController.h"
#include "journey/LimiterScript.h"
#include "platform/AudioSource.h"
#include "platform/Physics.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace moonbrew
{

using namespace layout;

namespace
{

// The screen's size in world units, and a backdrop tile (2560 x 720 px at 72 px a unit).
constexpr Vec2 kScreenSize{17.78f, 10.0f};
constexpr Vec2 kBackdropTile{35.56f, 10.0f};
// The chunks' opaque floor strips overlap by a sliver so that no seam of
// background shows between them; the see-through strips abut exactly, as
// overlapping them would draw a brighter line where both tiles show.
constexpr float kTileOverlap = 0.02f;

struct ChunkStart
{
    int tree; // -1: no tree
    int berry;
    float berryY;
};

// Chunk 0 is open air (the controller blanks its pictures too); the others
// start with one tree of each kind and a good berry before it.
constexpr std::array<ChunkStart, kChunkCount> kChunkStarts = {{
    {-1, 1, -3.0f},
    {ArtTreeDead, 2, -1.0f},
    {ArtTreeVine, 3, -2.0f},
    {ArtTreePine, 6, 2.0f},
}};

constexpr std::array<const char*, 3> kHazardNames = {"PineHazard", "DeadTreeHazard", "VineHazard"};

SceneObject& AddWorldImage(Scene& scene, SceneObject* parent, std::string name, std::string sprite, Vec3 at,
                           Vec2 size, int order)
{
    SceneObject& o = scene.Create(std::move(name), parent);
    o.localPosition = at;
    Image& image = o.Add<Image>(Sprite{std::move(sprite)}, size);
    image.raycastTarget = false;
    image.order = order;
    return o;
}

Collider Trigger(Collider shape, std::uint16_t category, std::uint16_t mask)
{
    shape.isTrigger = true;
    shape.category = category;
    shape.mask = mask;
    return shape;
}

// Two tiles of a picture whose edges join, sliding left at `factor` of the
// world's speed; the tiles' centre line is at height `y` of the parent.
SceneObject& AddScrollingStrip(Scene& scene, SceneObject* parent, std::string name, const std::string& sprite,
                               Vec2 tile, float y, float z, float factor, GameController& gc)
{
    SceneObject& strip = scene.Create(std::move(name), parent);
    strip.localPosition = {0.0f, y, z};
    ParallaxLayer& layer = strip.Add<ParallaxLayer>();
    layer.gc = &gc;
    layer.factor = factor;
    layer.tileWidth = tile.x;
    for (int i = 0; i < 2; ++i)
        AddWorldImage(scene, &strip, "Tile", sprite, {i * layer.tileWidth, 0.0f, 0.0f}, tile, 0);
    return strip;
}

void AddBackdrop(Scene& scene, GameController& gc)
{
    AddWorldImage(scene, nullptr, "Sky", "sky", {0.0f, 0.0f, kSkyZ}, {kScreenSize.x + 0.1f, kScreenSize.y},
                  0);
    AddWorldImage(scene, nullptr, "Moon", "moon", {5.4f, 2.5f, kMoonZ}, {2.9f, 2.9f}, 0);
    AddScrollingStrip(scene, nullptr, "FarLayer", "layer_far", kBackdropTile, 0.0f, kFarZ, 0.15f, gc);
    AddScrollingStrip(scene, nullptr, "MidLayer", "layer_mid", kBackdropTile, 0.0f, kMidZ, 0.35f, gc);
}

// Chunk child 0, child 0: the forest floor, which the code never touches.
void AddDecor(Scene& scene, SceneObject& content)
{
    SceneObject& decor = scene.Create("Decor", &content);
    constexpr Vec2 floor{kChunkWidth + kTileOverlap, 1.6f};
    AddWorldImage(scene, &decor, "Floor", "chunk_ground",
                  {kChunkWidth / 2, kFloorStripBottom + floor.y / 2, 0.0f}, floor, kFloorOrder);
}

// Chunk child 0, child 1: the berry slot with its picture and pop-up label.
void AddBerrySlot(Scene& scene, SceneObject& content, const ChunkStart& start, bool empty)
{
    SceneObject& slot = scene.Create("BerrySlot", &content);
    slot.tag = tags::kBerry;
    slot.localPosition = {kBerryX, start.berryY, 0.0f};
    slot.Add<Collider>(Trigger(Collider::Circle(kBerryRadius, kBerryBodyOffset), kBerryBit, kWitchBit));
    slot.Add<BerryScript>().berryID = start.berry;
    const std::string sprite = empty ? "null_berry" : "berry_" + std::to_string(start.berry);
    AddWorldImage(scene, &slot, "BerryImage", sprite, {}, {kBerrySize, kBerrySize}, kBerryOrder);

    SceneObject& label = scene.Create("BerryLabel", &slot);
    label.localPosition = {0.0f, 0.8f, 0.0f};
    label.Add<Label>("+10", 34.0f, Vec2{160.0f, 48.0f});
    label.Add<AudioSource>();
    label.SetActive(false);
}

// Chunk child 0, child 2: one hazard per tree picture, then the picture.
void AddTreeGroup(Scene& scene, SceneObject& content, int tree)
{
    SceneObject& group = scene.Create("TreeGroup", &content);
    group.localPosition = {kTreeX, 0.0f, 0.0f};
    for (int k = 0; k < static_cast<int>(kTrees.size()); ++k)
    {
        SceneObject& hazard = scene.Create(kHazardNames[static_cast<size_t>(k)], &group);
        hazard.tag = tags::kDanger;
        for (const std::vector<Vec2>& part : TreeParts(k))
            hazard.Add<Collider>(Trigger(Collider::Polygon(part), kHazardBit, kWitchBit));
        hazard.SetActive(k == tree);
    }
    const std::string sprite =
        tree >= 0 ? std::string(kTrees[static_cast<size_t>(tree)].slotSprite) : "null_tree";
    AddWorldImage(scene, &group, "TreeImage", sprite, {}, kTreeSlotSize, kTreeOrder);
}

SceneObject& AddChunk(Scene& scene, GameController& gc, int index)
{
    const ChunkStart& start = kChunkStarts[static_cast<size_t>(index)];
    SceneObject& chunk = scene.Create("bg" + std::to_string(index + 1));
    chunk.localPosition = {kFirstChunkX + index * kChunkWidth, 0.0f, 0.0f};
    chunk.Add<BGmovementScript>().gc = &gc;
    // A thin box at the right end: it meets the limiter only once the whole
    // chunk has scrolled out of sight on the left.
    chunk.Add<Collider>(
        Trigger(Collider::Box({0.2f, 10.0f}, {kChunkWidth - 0.1f, 0.0f}), kChunkBit, kLimiterBit));

    SceneObject& content = scene.Create("Content", &chunk);
    AddDecor(scene, content);
    AddBerrySlot(scene, content, start, start.tree < 0);
    AddTreeGroup(scene, content, start.tree);

    SceneObject& end = scene.Create("EndAnchor", &chunk);
    end.localPosition = {kChunkWidth, 0.0f, 0.0f};
    return chunk;
}

// The brambles along the bottom (deadly, scrolling with the chunks) and the
// misty ceiling along the top (it pushes the witch back down), both drawn
// over the chunks.
void AddBounds(Scene& scene, GameController& gc)
{
    constexpr float kZoneWidth = 24.0f;
    constexpr float kGroundDepth = 1.6f;
    SceneObject& ground = scene.Create("Ground");
    ground.tag = tags::kDanger;
    ground.localPosition = {0.0f, kGroundTop - kGroundDepth / 2, 0.0f};
    ground.Add<Collider>(Trigger(Collider::Box({kZoneWidth, kGroundDepth}), kHazardBit, kWitchBit));
    constexpr Vec2 brambles{18.0f, 1.4f};
    AddScrollingStrip(scene, &ground, "Brambles", "ground_brambles", brambles,
                      -kScreenSize.y / 2 + brambles.y / 2 - ground.localPosition.y, kForegroundZ, 1.0f, gc);

    constexpr float kSkyDepth = 1.7f;
    SceneObject& sky = scene.Create("SkyLimit");
    sky.tag = tags::kSkyLimit;
    sky.localPosition = {0.0f, kSkyLimitBottom + kSkyDepth / 2, 0.0f};
    sky.Add<Collider>(Trigger(Collider::Box({kZoneWidth, kSkyDepth}), kSkyBit, kWitchBit));
    // One still band wider than the screen: the ceiling does not move.
    constexpr Vec2 mist{18.0f, 0.8f};
    AddWorldImage(scene, &sky, "Mist", "sky_limit",
                  {0.0f, kScreenTop - mist.y / 2 - sky.localPosition.y, kForegroundZ}, mist, 0);

    SceneObject& limiter = scene.Create("Limiter");
    limiter.localPosition = {-10.5f, 0.0f, 0.0f};
    limiter.Add<Collider>(Trigger(Collider::Box({1.0f, 12.0f}), kLimiterBit, kChunkBit));
    limiter.Add<LimiterScript>().gc = &gc;
}

} // namespace

void AddJourneyWorld(Scene& scene, GameController& gc)
{
    AddBackdrop(scene, gc);
    for (int i = 0; i < kChunkCount; ++i)
        gc.bgTransform[static_cast<size_t>(i)] = &AddChunk(scene, gc, i);
    AddBounds(scene, gc);
}

} // namespace moonbrew
