#pragma once

#include <string>
#include <vector>

#include "platform/Math.h"

namespace moonbrew
{

class Scene;
class SceneObject;

// A picture a scene draws and the size it is drawn at, in target pixels.
struct ArtUse
{
    std::string sprite;
    Vec2 pixels;
    bool hidden = false; // only on an object that is not active now
};

// The pictures of every image of a scene, shown now or not, and of its
// templates, at the size each is drawn when nothing animates it, on a target
// that shows the canvas at `canvasScale` target pixels a canvas pixel: what is
// shown now first, then what is hidden (marked so), then the templates. Each picture and
// size is listed once; sizes past a few canvas widths (a template that is copied
// onto a canvas, taken for a world object) are left out. World images need the scene's main camera; without
// one they are left out.
std::vector<ArtUse> SceneArt(const Scene& scene, float canvasScale);

// Every object of a scene and of its templates, in the order their art and
// texts are made ahead: what is shown now first, then what is hidden, then the
// templates' trees. `sceneObjects` is set to how many of them are the scene's
// own (the rest are its templates').
std::vector<const SceneObject*> ObjectsToPrepare(const Scene& scene, size_t& sceneObjects);

} // namespace moonbrew
