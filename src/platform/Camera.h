#pragma once

#include "platform/Component.h"
#include "platform/Input.h"
#include "platform/Math.h"

namespace moonbrew
{

// The orthographic main camera. Its object stands in front of the play plane
// (z = 0) at z = -10 and looks along +z; it shows `height` world units top to
// bottom and as many across as the canvas' aspect gives.
class Camera : public Cloneable<Camera>
{
public:
    const char* TypeName() const override { return "Camera"; }

    float height = 10.0f;

    float PixelsPerUnit() const { return Input::kCanvasSize.y / height; }

    // A canvas point (pixels, y down) and a depth measured from the camera's
    // plane: depth 0 gives a point in the camera's plane, depth 10 a point in
    // the play plane.
    Vec3 ScreenToWorld(Vec3 screen) const;
    // The canvas point of a world point; z is its depth in front of the camera.
    Vec3 WorldToScreen(Vec3 world) const;
};

} // namespace moonbrew
