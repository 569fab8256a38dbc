/*
 * Checks the conversion between canvas pixels and world units in both directions. The table pairs
 * a screen point with the world point it should meet for a given camera position, and the test
 * converts the pair both ways. The scene is booted empty and the camera placed by hand, so the
 * object's position is what sets the view. A separate test measures the height of the view from
 * its top and bottom edges.
 */
#include "EngineTestKit.h"
#include "TestRuntime.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Camera.h"
#include "platform/Scene.h"

namespace moonbrew
{
namespace
{

using test::Near;
using test::TestRuntime;

// The canvas is 1280 x 720 and the camera shows 10 units top to bottom:
// 72 pixels a unit, 8.889 units from the centre to a side.
struct ViewCase
{
    const char* name;
    Vec3 camera;
    Vec3 screen; // canvas x, y (down) and depth in front of the camera
    Vec3 world;
};

void PrintTo(const ViewCase& c, std::ostream* os)
{
    *os << c.name;
}

class CameraViewTest : public ::testing::TestWithParam<ViewCase>
{
protected:
    // Works on the fixture's rt, not a local runtime, so that the returned reference is still good
    // after this call.
    Camera& MakeCamera(Vec3 at)
    {
        Scene& s = rt.Boot([](Scene&) {});
        SceneObject& eye = s.Create("Main Camera");
        eye.localPosition = at;
        return eye.Add<Camera>();
    }

    TestRuntime rt;
};

TEST_P(CameraViewTest, ScreenToWorldAndBackAgree)
{
    const ViewCase& c = GetParam();
    const Camera& camera = MakeCamera(c.camera);

    EXPECT_TRUE(Near(camera.ScreenToWorld(c.screen), c.world));
    // Near x = 1280 neighbouring floats lie about 0.0001 apart, so the pixel comparison states its
    // own tolerance.
    EXPECT_TRUE(Near(camera.WorldToScreen(c.world), c.screen, 1e-3f));
}

constexpr float kHalfWidth = 640.0f / 72.0f;

// In the last row 36 pixels left and down are half a unit, so x is -5 - 0.5 = -5.5 and y is -0.5,
// while depth 4 gives z = -10 + 4 = -6. Depth does not change the scale.
INSTANTIATE_TEST_SUITE_P(
    Points, CameraViewTest,
    ::testing::Values(
        ViewCase{"CentreOnThePlayPlane", {0, 0, -10}, {640, 360, 10}, {0, 0, 0}},
        ViewCase{"OneUnitRight", {0, 0, -10}, {640 + 72, 360, 10}, {1, 0, 0}},
        ViewCase{"OneUnitUpIsHigherOnScreen", {0, 0, -10}, {640, 360 - 72, 10}, {0, 1, 0}},
        ViewCase{"DepthZeroIsTheCameraPlane", {0, 0, -10}, {640, 360, 0}, {0, 0, -10}},
        ViewCase{"TopLeftCorner", {0, 0, -10}, {0, 0, 10}, {-kHalfWidth, 5, 0}},
        ViewCase{"BottomRightCorner", {0, 0, -10}, {1280, 720, 10}, {kHalfWidth, -5, 0}},
        ViewCase{"MovedCameraCentre", {3, 2, -10}, {640, 360, 10}, {3, 2, 0}},
        ViewCase{"MovedCameraCorner", {3, 2, -10}, {1280, 720, 10}, {3 + kHalfWidth, -3, 0}},
        ViewCase{"InFrontOfThePlayPlane", {-5, 0, -10}, {640 - 36, 360 + 36, 4}, {-5.5f, -0.5f, -6}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CameraTest, ShowsTenUnitsTopToBottom)
{
    TestRuntime rt;
    Scene& s = rt.Boot([](Scene&) {});
    SceneObject& eye = s.Create("Main Camera");
    eye.localPosition = {0, 0, -10};
    const Camera& camera = eye.Add<Camera>();

    const Vec3 top = camera.ScreenToWorld({640, 0, 10});
    const Vec3 bottom = camera.ScreenToWorld({640, 720, 10});
    EXPECT_FLOAT_EQ(top.y - bottom.y, 10.0f);
    EXPECT_FLOAT_EQ(camera.PixelsPerUnit(), 72.0f);
}

} // namespace
} // namespace moonbrew
