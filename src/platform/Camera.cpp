/*
 * Converts between canvas pixels and world units around the camera's position; the two methods are
 * inverses. Only the position is used, not any rotation.
 */
#include "platform/Camera.h"

#include "platform/SceneObject.h"

namespace moonbrew
{

Vec3 Camera::ScreenToWorld(Vec3 screen) const
{
    const Vec3 eye = Object().WorldPosition();
    const float ppu = PixelsPerUnit();
    // Canvas y is subtracted because it grows downwards: with height 10, y = 0 lands 5 units above
    // the eye.
    return {eye.x + (screen.x - Input::kCanvasSize.x / 2) / ppu,
            eye.y + (Input::kCanvasSize.y / 2 - screen.y) / ppu, eye.z + screen.z};
}

Vec3 Camera::WorldToScreen(Vec3 world) const
{
    const Vec3 eye = Object().WorldPosition();
    const float ppu = PixelsPerUnit();
    return {Input::kCanvasSize.x / 2 + (world.x - eye.x) * ppu,
            Input::kCanvasSize.y / 2 - (world.y - eye.y) * ppu, world.z - eye.z};
}

} // namespace moonbrew
