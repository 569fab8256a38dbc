#pragma once

#include <string>
#include <vector>

#include "platform/Ui.h"

namespace moonbrew
{

class Scene;

// A text a scene shows as it is rendered: its pixel size and wrap width in
// target pixels, and its alignment.
struct TextUse
{
    std::string text;
    float pixels = 0.0f;
    int wrap = 0;
    TextAlign align = TextAlign::Left;
    bool hidden = false; // only on an object that is not active now

    bool operator==(const TextUse&) const = default;
};

// How `label` is rendered, its font at `fontScale` target pixels a canvas
// pixel and its box `boxWidth` target pixels wide, unanimated.
TextUse LabelText(const Label& label, float fontScale, float boxWidth);

// The texts of every label of a scene, shown now or not, and of its
// templates, as they are rendered when nothing animates them, on a target that
// shows the canvas at `canvasScale` target pixels a canvas pixel: what is
// shown now first, then what is hidden (marked so), then the templates. Each
// is listed once; empty texts are left out.
std::vector<TextUse> SceneText(const Scene& scene, float canvasScale);

} // namespace moonbrew
