#pragma once

namespace moonbrew
{

class Grimoire;
class ItemManager2;
class Scene;
class SceneObject;

// The lab's book of items and recipes, closed, over the lab and under its
// hint panel; the item pictures come from the catalogue's templates. While
// the book is open, the back key closes it.
Grimoire& AddGrimoire(Scene& scene, ItemManager2& catalogue);

// The motions of the button that opens the book: still, or pulsing while the
// book has news.
void AddNewsPulse(SceneObject& button);

} // namespace moonbrew
