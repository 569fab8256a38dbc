#include "journey/Chunk.h"

#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

SceneObject* ChildAt(SceneObject* o, int index)
{
    return o ? o->Child(index) : nullptr;
}

template <class T>
T* Part(SceneObject* o)
{
    return o ? o->Get<T>() : nullptr;
}

} // namespace

ChunkParts PartsOf(SceneObject& chunk)
{
    ChunkParts parts;
    parts.endAnchor = chunk.Child(1);
    SceneObject* content = chunk.Child(0);
    parts.berrySlot = ChildAt(content, 1);
    parts.berryImage = Part<Image>(ChildAt(parts.berrySlot, 0));
    parts.berryLabelObject = ChildAt(parts.berrySlot, 1);
    parts.berryLabel = Part<Label>(parts.berryLabelObject);
    SceneObject* trees = ChildAt(content, 2);
    for (int k = 0; k < 3; ++k)
        parts.hazards[static_cast<size_t>(k)] = ChildAt(trees, k);
    parts.treeImage = Part<Image>(ChildAt(trees, 3));
    return parts;
}

} // namespace moonbrew
