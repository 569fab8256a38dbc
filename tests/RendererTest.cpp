// The renderer, drawn offscreen and read back pixel by pixel: where world and
// screen pictures land, fills, tint and fading, texts in their boxes, the
// letterbox, the checker for missing art, and how often pictures are made.

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestFiles.h"
#include "TempFolder.h"
#include "TestRuntime.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Renderer.h"
#include "platform/Ui.h"

namespace moonbrew
{
namespace
{

// About 7 steps of an 8-bit channel, enough for rounding in blending: 0.5 comes back as 127/255 or
// 128/255.
constexpr float kTolerance = 0.03f;
const Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Alpha is left out, so an expected colour describes only what is visible on the canvas.
bool Near(Color a, Color b, float tolerance = kTolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Describe(Color c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// On failure the canvas expression is evaluated again for the message, so one that draws will draw
// twice. A Color with braces needs parentheses around it, since the preprocessor would split it at
// its commas.
#define EXPECT_PIXEL(canvas, x, y, expected)                                                                 \
    EXPECT_TRUE(Near((canvas).PixelAt(x, y), expected))                                                      \
        << "at (" << (x) << ", " << (y) << "): " << Describe((canvas).PixelAt(x, y)) << " instead of "       \
        << Describe(expected)

// Pixels of an area of the canvas that pass a test.
int Count(const OffscreenCanvas& canvas, SDL_Rect area, const std::function<bool(Color)>& wanted)
{
    // The right and bottom edges are exclusive: {540, 260, 200, 200} covers x 540 to 739 and y 260
    // to 459, which is 40000 pixels.
    int count = 0;
    for (int y = area.y; y < area.y + area.h; ++y)
        for (int x = area.x; x < area.x + area.w; ++x)
            count += wanted(canvas.PixelAt(x, y)) ? 1 : 0;
    return count;
}

// An animation state that only moves, scales and fades.
AnimationState Tween(std::string name, std::vector<AnimationKey> keys, bool loop = true)
{
    AnimationState state;
    state.name = std::move(name);
    state.keys = std::move(keys);
    state.loop = loop;
    return state;
}

// One bright channel is enough, so white and pure colours both count. Exactly half brightness does
// not, which leaves the fainter part of a smoothed edge out.
bool Lit(Color c)
{
    return c.r > 0.5f || c.g > 0.5f || c.b > 0.5f;
}

// A scene with a camera at the origin and a canvas, art in a folder of the
// test's own: "block" (a white square), "halves" (red left, blue right),
// "dot" (a blue PNG), "broken" (an SVG that is not one) and the real font.
class RendererTest : public ::testing::Test
{
protected:
    // Runs before any canvas exists. Tests may therefore still rename or remove files in their
    // body, as long as they do so before the first call of Offscreen or Draw.
    RendererTest()
    {
        const auto art = assets.Path() / "art";
        const auto fonts = assets.Path() / "fonts";
        std::filesystem::create_directories(art);
        std::filesystem::create_directories(fonts);
        std::filesystem::copy_file(std::filesystem::path(MOONBREW_ASSET_DIR) / "fonts" / "Quicksand-Bold.ttf",
                                   fonts / "Quicksand-Bold.ttf");
        testsupport::WriteText(art / "block.svg", testsupport::kBlockSvg);
        testsupport::WriteText(art / "halves.svg", testsupport::kHalvesSvg);
        testsupport::WriteText(art / "broken.svg", "this is no picture");
        SDL_Surface* dot = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
        // The format is ARGB, so this is opaque blue: alpha ff, red 00, green 00, blue ff.
        SDL_FillRect(dot, nullptr, 0xff0000ffu);
        IMG_SavePNG(dot, (art / "dot.png").string().c_str());
        SDL_FreeSurface(dot);
    }

    // Keeps one canvas and replaces it only when another size is asked for. Replacing it destroys
    // its renderer with the sprite and text caches, so references to them go stale and their
    // counters begin anew. A call without arguments means 1280 x 720, even after a draw at another
    // size.
    OffscreenCanvas& Offscreen(int width = 1280, int height = 720)
    {
        if (!canvas || canvas->Pixels().w != width || canvas->Pixels().h != height)
            canvas = std::make_unique<OffscreenCanvas>(rt.log, width, height, assets.Path());
        return *canvas;
    }

    // Builds and starts a scene; `build` gets the scene and its canvas root.
    Scene& Build(std::function<void(Scene&, SceneObject&)> build, Vec2 cameraAt = {})
    {
        // Each build takes a new index, so a test can build one scene after another in a loop
        // without registering the same index twice.
        const int index = nextScene++;
        rt.Register(index,
                    [build, cameraAt](Scene& scene)
                    {
                        SceneObject& eye = scene.Create("Main Camera");
                        // The camera stands at z -10 and looks towards larger z, so of two world
                        // pictures the one with the smaller z is nearer.
                        eye.localPosition = {cameraAt.x, cameraAt.y, -10.0f};
                        scene.SetMainCamera(&eye.Add<Camera>());
                        SceneObject& root = scene.Create("Canvas");
                        root.Add<Canvas>();
                        build(scene, root);
                    });
        return rt.Boot(index);
    }

    // Draws the scene as it stands and does not advance time. Tests that need animation to move on
    // call rt.Frame() first.
    OffscreenCanvas& Draw(int width = 1280, int height = 720)
    {
        OffscreenCanvas& c = Offscreen(width, height);
        c.Draw(rt.ActiveScene());
        return c;
    }

    // `at` is the picture's centre relative to its parent, which has to be under the canvas root
    // for the numbers to be canvas pixels. An empty sprite name gives a plain rectangle in the
    // image's colour.
    static Image& ScreenImage(Scene& scene, SceneObject& parent, Vec2 at, Vec2 size,
                              std::string sprite = "block")
    {
        SceneObject& o = scene.Create("Picture", &parent);
        o.localPosition = {at.x, at.y, 0.0f};
        return o.Add<Image>(Sprite{std::move(sprite)}, size);
    }

    // The log belongs to the fixture and keeps its lines across scenes and canvases, so the count
    // covers the whole test so far.
    int ErrorsNaming(const std::string& name) const
    {
        int count = 0;
        for (const LogLine& line : rt.log.Lines())
            count += line.level == LogLevel::Error && line.text.find(name) != std::string::npos ? 1 : 0;
        return count;
    }

    // Members are destroyed in reverse order. The canvas was given rt.log and the asset folder, so
    // it is declared after both and goes first.
    testsupport::TempFolder assets;
    test::TestRuntime rt;
    std::unique_ptr<OffscreenCanvas> canvas;
    int nextScene = 0;
};

TEST_F(RendererTest, WorldSpriteLandsWhereTheCameraSays)
{
    struct Case
    {
        const char* what;
        Vec2 camera;
        Vec3 position;
        Vec2 size;
        float parentScale;
        Vec2 centre; // canvas pixels: 72 to a world unit
        Vec2 half;
    };
    // In "camera moved" the sprite is 3 - 2 = 1 unit right of the camera and 1 below it, so it
    // lands at 640 + 72 = 712 and 360 + 72 = 432. Its 2 units of width make 144 px, half of which
    // is 72.
    const Case cases[] = {
        {"centred", {0, 0}, {0, 0, 0}, {1, 1}, 1, {640, 360}, {36, 36}},
        {"camera moved", {2, 1}, {3, 0, 0}, {2, 1}, 1, {712, 432}, {72, 36}},
        {"up is up", {0, 0}, {-4, 2, 0}, {1, 1}, 1, {352, 216}, {36, 36}},
        {"parent scaled", {0, 0}, {2, -1, 0}, {0.5f, 1}, 2, {784, 432}, {36, 72}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(
            [&](Scene& scene, SceneObject&)
            {
                SceneObject& parent = scene.Create("Parent");
                parent.localScale = {c.parentScale, c.parentScale, 1};
                SceneObject& o = scene.Create("Sprite", &parent);
                // Divided by the parent's scale, so that the scaling puts the sprite back at
                // c.position. In "parent scaled" the local x is 2 / 2 = 1, which becomes 2 again
                // and lands at 640 + 144 = 784. The size is not divided: 0.5 wide becomes 1 unit,
                // so half of it is 36 px.
                o.localPosition = {c.position.x / c.parentScale, c.position.y / c.parentScale, 0};
                o.Add<Image>(Sprite{"block"}, c.size).color = {0, 1, 0, 1};
            },
            c.camera);
        const OffscreenCanvas& drawn = Draw();
        const Color green{0, 1, 0, 1};
        const int cx = static_cast<int>(c.centre.x);
        const int cy = static_cast<int>(c.centre.y);
        const int hx = static_cast<int>(c.half.x);
        const int hy = static_cast<int>(c.half.y);
        // The probes stay 2 px away from each edge, inside and outside, so that smoothing on the
        // edge itself can't decide the result.
        EXPECT_PIXEL(drawn, cx, cy, green);
        EXPECT_PIXEL(drawn, cx - hx + 2, cy - hy + 2, green);
        EXPECT_PIXEL(drawn, cx + hx - 2, cy + hy - 2, green);
        EXPECT_PIXEL(drawn, cx - hx - 2, cy, kBlack);
        EXPECT_PIXEL(drawn, cx + hx + 2, cy, kBlack);
        EXPECT_PIXEL(drawn, cx, cy - hy - 2, kBlack);
        EXPECT_PIXEL(drawn, cx, cy + hy + 2, kBlack);
    }
}

TEST_F(RendererTest, NearerWorldPicturesCoverFartherOnesAndTheScreenCoversTheWorld)
{
    Build(
        [](Scene& scene, SceneObject& root)
        {
            SceneObject& near = scene.Create("Near");
            near.Add<Image>(Sprite{"block"}, Vec2{2, 2}).color = {0, 1, 0, 1};
            SceneObject& far = scene.Create("Far"); // made later, yet behind
            far.localPosition = {1, 0, 5};
            far.Add<Image>(Sprite{"block"}, Vec2{2, 2}).color = {1, 0, 0, 1};
            ScreenImage(scene, root, {640, 360}, {20, 20}).color = {0, 0, 1, 1};
        });
    const OffscreenCanvas& drawn = Draw();
    EXPECT_PIXEL(drawn, 620, 360, (Color{0, 1, 0, 1}));
    // Depth must not shrink the picture. At 72 px to a unit the far one spans 640 to 784, so 750
    // is red, while the near one ends at 712.
    EXPECT_PIXEL(drawn, 750, 360, (Color{1, 0, 0, 1}));
    EXPECT_PIXEL(drawn, 640, 360, (Color{0, 0, 1, 1}));
}

TEST_F(RendererTest, FillsCoverTheirShareFromTheirSide)
{
    // A 200 x 200 image centred on (640, 360); probes are canvas points.
    struct Case
    {
        FillMethod method;
        float amount;
        // The lit part of the image's area, which catches fills that pass the single probes but
        // have the wrong extent.
        float share;
        std::vector<Vec2> filled;
        std::vector<Vec2> empty;
    };
    // Horizontal fills grow from the left, vertical ones from the bottom, and radial ones
    // clockwise from the top. At 0.125 the radial fill covers 45 degrees: (660, 280) lies about 14
    // degrees from the top and is filled, (720, 340) about 76 and is empty. FillMethod::None
    // ignores the amount, so 0.1 still shows everything.
    const Case cases[] = {
        {FillMethod::Horizontal, 0.5f, 0.5f, {{560, 360}}, {{720, 360}}},
        {FillMethod::Horizontal, 0.25f, 0.25f, {{560, 300}}, {{620, 300}}},
        {FillMethod::Vertical, 0.5f, 0.5f, {{640, 420}}, {{640, 300}}},
        {FillMethod::Radial, 0.25f, 0.25f, {{700, 300}}, {{700, 420}, {580, 420}, {580, 300}}},
        {FillMethod::Radial, 0.5f, 0.5f, {{700, 300}, {700, 420}}, {{580, 420}, {580, 300}}},
        {FillMethod::Radial, 0.75f, 0.75f, {{700, 300}, {700, 420}, {580, 420}}, {{580, 300}}},
        {FillMethod::Radial, 0.125f, 0.125f, {{660, 280}}, {{720, 340}}},
        {FillMethod::None, 0.1f, 1.0f, {{560, 300}, {720, 420}}, {}},
    };
    // Sprites and plain rectangles must fill alike, so each case runs once with a picture and once
    // with an empty sprite name.
    for (const bool sprite : {true, false})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(sprite ? "sprite" : "rectangle") + ", method " +
                         std::to_string(static_cast<int>(c.method)) + ", amount " + std::to_string(c.amount));
            Build(
                [&](Scene& scene, SceneObject& root)
                {
                    Image& image = ScreenImage(scene, root, {640, 360}, {200, 200}, sprite ? "block" : "");
                    image.fillMethod = c.method;
                    image.SetFillAmount(c.amount);
                });
            const OffscreenCanvas& drawn = Draw();
            const float share = Count(drawn, {540, 260, 200, 200}, Lit) / 40000.0f;
            EXPECT_NEAR(share, c.share, 0.01f);
            // The image starts at y 260; the area checked ends 2 px above that.
            EXPECT_EQ(Count(drawn, {0, 0, 1280, 258}, Lit), 0) << "nothing above the image";
            for (const Vec2 p : c.filled)
                EXPECT_PIXEL(drawn, static_cast<int>(p.x), static_cast<int>(p.y), kWhite);
            for (const Vec2 p : c.empty)
                EXPECT_PIXEL(drawn, static_cast<int>(p.x), static_cast<int>(p.y), kBlack);
        }
}

TEST_F(RendererTest, TintAndFadingApply)
{
    struct Case
    {
        const char* what;
        std::string sprite;
        Color color;
        float parentAlpha;
        Color expected; // over the black background
    };
    // Alphas multiply down the tree: a colour alpha of 0.5 under a parent at 0.5 leaves 0.25 of
    // white over black. Tint multiplies the picture's own colour, so the blue dot stays blue under
    // white.
    const Case cases[] = {
        {"tinted sprite", "block", {1, 0, 0, 1}, 1, {1, 0, 0, 1}},
        {"half see-through sprite", "block", {0, 1, 0, 0.5f}, 1, {0, 0.5f, 0, 1}},
        {"half see-through rectangle", "", {0, 0, 1, 0.5f}, 1, {0, 0, 0.5f, 1}},
        {"faded by a parent's animator", "block", {1, 1, 1, 0.5f}, 0.5f, {0.25f, 0.25f, 0.25f, 1}},
        {"PNG sprite tinted", "dot", {1, 1, 1, 0.5f}, 1, {0, 0, 0.5f, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Build(
            [&](Scene& scene, SceneObject& root)
            {
                SceneObject& parent = scene.Create("Parent", &root);
                Animator& fade = parent.Add<Animator>();
                // A key lists time, offset, scale and alpha. With a single key the state holds one
                // value, so the result doesn't depend on when the frame is drawn.
                fade.states.push_back(Tween("Hold", {{0.0f, {}, 1.0f, c.parentAlpha}}));
                ScreenImage(scene, parent, {640, 360}, {100, 100}, c.sprite).color = c.color;
            });
        EXPECT_PIXEL(Draw(), 640, 360, c.expected);
    }
}

TEST_F(RendererTest, AnimatorMovesScalesAndFadesItsChildren)
{
    Build(
        [](Scene& scene, SceneObject& root)
        {
            SceneObject& parent = scene.Create("Panel", &root);
            parent.localPosition = {400, 300, 0};
            Animator& open = parent.Add<Animator>();
            // The offset is added after scaling and is not scaled itself: the panel moves by 100
            // and 50, not by 200 and 100.
            open.states.push_back(Tween("Open", {{0.0f, {100, 50}, 2.0f, 0.5f}}));
            // Drawn unanimated at (450, 300), 40 px wide; scaled about the panel's
            // centre it is at (500, 300), 80 px wide, then moved to (600, 350).
            ScreenImage(scene, parent, {50, 0}, {40, 40});
        });
    const OffscreenCanvas& drawn = Draw();
    const Color half{0.5f, 0.5f, 0.5f, 1};
    // The picture now spans x 560 to 640 and y 310 to 390. The probes at 562 and 638 are just
    // inside, those at 557 and 643 just outside, and 450 is where it would be without the
    // animator.
    EXPECT_PIXEL(drawn, 600, 350, half);
    EXPECT_PIXEL(drawn, 562, 350, half);
    EXPECT_PIXEL(drawn, 638, 388, half);
    EXPECT_PIXEL(drawn, 557, 350, kBlack);
    EXPECT_PIXEL(drawn, 643, 350, kBlack);
    EXPECT_PIXEL(drawn, 450, 300, kBlack);
}

TEST_F(RendererTest, NegativeScaleMirrorsThePicture)
{
    Build(
        [](Scene& scene, SceneObject& root)
        {
            ScreenImage(scene, root, {400, 360}, {200, 100}, "halves");
            ScreenImage(scene, root, {900, 360}, {200, 100}, "halves").Object().localScale = {-1, 1, 1};
        });
    const OffscreenCanvas& drawn = Draw();
    // Each picture is 200 px wide, so the probes lie 50 px left and right of its centre. In the
    // mirrored one the colours swap while the picture stays centred on 900, which shows that it
    // flips about its own centre.
    EXPECT_PIXEL(drawn, 350, 360, (Color{1, 0, 0, 1}));
    EXPECT_PIXEL(drawn, 450, 360, (Color{0, 0, 1, 1}));
    EXPECT_PIXEL(drawn, 850, 360, (Color{0, 0, 1, 1}));
    EXPECT_PIXEL(drawn, 950, 360, (Color{1, 0, 0, 1}));
}

TEST_F(RendererTest, ButtonsLookPressedAndDimmed)
{
    Button* pressed = nullptr;
    Build(
        [&](Scene& scene, SceneObject& root)
        {
            ScreenImage(scene, root, {200, 360}, {100, 100}).Object().Add<Button>();
            Image& held = ScreenImage(scene, root, {500, 360}, {100, 100});
            pressed = &held.Object().Add<Button>();
            // A button that can't be used and one whose component is switched off are different
            // states, yet both are expected to look the same.
            ScreenImage(scene, root, {800, 360}, {100, 100}).Object().Add<Button>().interactable = false;
            Image& off = ScreenImage(scene, root, {1100, 360}, {100, 100});
            off.Object().Add<Button>().SetEnabled(false);
        });
    // Set by hand once the scene is running. No frame is run between this and the draw, so the
    // flag is seen as it was set.
    pressed->pressed = true;
    const OffscreenCanvas& drawn = Draw();
    EXPECT_PIXEL(drawn, 200, 360, kWhite);
    EXPECT_PIXEL(drawn, 248, 360, kWhite);
    // Pressed: darker, and 95 px across instead of 100.
    EXPECT_PIXEL(drawn, 500, 360, (Color{0.8f, 0.8f, 0.8f, 1}));
    // 95 px about 500 reach from 452.5 to 547.5, so 546 is still inside and 549, which an
    // unpressed button would cover, is black.
    EXPECT_PIXEL(drawn, 546, 360, (Color{0.8f, 0.8f, 0.8f, 1}));
    EXPECT_PIXEL(drawn, 549, 360, kBlack);
    // Dimmed: 60 % bright at 70 % alpha over black.
    EXPECT_PIXEL(drawn, 800, 360, (Color{0.42f, 0.42f, 0.42f, 1}));
    EXPECT_PIXEL(drawn, 1100, 360, (Color{0.42f, 0.42f, 0.42f, 1}));
}

TEST_F(RendererTest, TextIsDrawnInsideItsBoxWhereItsAlignmentPutsIt)
{
    const Color yellow{1, 1, 0, 1};
    // The limit on blue keeps white or grey pixels from counting as text, so the label's colour is
    // checked along with its place.
    const auto isYellow = [](Color c)
    {
        return c.r > 0.5f && c.g > 0.5f && c.b < 0.3f;
    };
    struct Case
    {
        TextAlign alignment;
        std::string text;
        float fontSize;
        int minLines;
    };
    const Case cases[] = {
        {TextAlign::Left, "Moonbrew", 40, 1},
        {TextAlign::Center, "Moonbrew", 40, 1},
        {TextAlign::Right, "Moonbrew", 40, 1},
        {TextAlign::Center, "Berries refill your energy while you fly through the moonlit forest", 32, 3},
        {TextAlign::Left, "Supercalifragilisticexpialidocious", 40, 2}, // too long a word: broken up
    };
    const SDL_Rect box{440, 260, 400, 200}; // centred on (640, 360)
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + ", alignment " + std::to_string(static_cast<int>(c.alignment)));
        Build(
            [&](Scene& scene, SceneObject& root)
            {
                SceneObject& o = scene.Create("Text", &root);
                o.localPosition = {640, 360, 0};
                Label& label = o.Add<Label>(c.text, c.fontSize, Vec2{400, 200});
                label.color = yellow;
                label.alignment = c.alignment;
            });
        const OffscreenCanvas& drawn = Draw();
        // Besides proving that something was drawn, this shows that the extents below come from
        // real pixels; with none found they would stay at their inside-out starting values.
        EXPECT_GT(Count(drawn, box, isYellow), 300);
        EXPECT_EQ(Count(drawn, {0, 0, 1280, 720}, isYellow), Count(drawn, box, isYellow))
            << "text outside its box";
        // Starts inside out, with left at the right edge and so on, so that the first yellow pixel
        // sets all four sides.
        int left = box.x + box.w;
        int right = box.x;
        int top = box.y + box.h;
        int bottom = box.y;
        for (int y = box.y; y < box.y + box.h; ++y)
            for (int x = box.x; x < box.x + box.w; ++x)
                if (isYellow(drawn.PixelAt(x, y)))
                {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // The slack is needed because the extent is that of the ink, and letters don't reach
        // equally far above and below the middle of a line.
        EXPECT_NEAR((top + bottom) / 2.0, 360.0, 12.0) << "vertically centred";
        // Half a line is allowed for, as ink is less tall than its line: three lines at size 32
        // must span more than 80 px, which two lines would not.
        EXPECT_GT(bottom - top, (c.minLines - 0.5f) * c.fontSize) << "lines";
        // Left and right are checked only at the side the text is aligned to, as the other end
        // depends on the length of the words.
        if (c.alignment == TextAlign::Left)
            EXPECT_LT(left, box.x + 12);
        else if (c.alignment == TextAlign::Right)
            EXPECT_GT(right, box.x + box.w - 12);
        else
            EXPECT_NEAR((left + right) / 2.0, 640.0, 12.0);
    }
}

TEST_F(RendererTest, TextBreaksIntoTheSameLinesInAnyWindowSize)
{
    Build(
        [](Scene& scene, SceneObject& root)
        {
            SceneObject& o = scene.Create("Tip", &root);
            o.localPosition = {640, 360, 0};
            o.Add<Label>("Drop three berries into the cauldron and watch what bubbles up. Rare berries make "
                         "rare potions.",
                         26.0f, Vec2{460, 200})
                .alignment = TextAlign::Left;
        });
    // Where the first line ends and how tall the text is, in canvas pixels.
    const auto extent = [&](int width, int height)
    {
        // Each new size also means a new canvas with an empty text cache, so no text laid out for
        // another window can be reused.
        const OffscreenCanvas& drawn = Draw(width, height);
        const Letterbox box = FitCanvas({static_cast<float>(width), static_cast<float>(height)});
        int top = height;
        int bottom = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (Lit(drawn.PixelAt(x, y)))
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // The first 18 canvas pixels below the topmost ink belong to the first line of this size
        // 26 text. They are scaled to the window: at 1600 x 1200 the scale is 1.25, which gives 22
        // rows.
        const int firstLineEnd = top + static_cast<int>(18 * box.scale);
        int right = 0;
        for (int y = top; y < firstLineEnd; ++y)
            for (int x = 0; x < width; ++x)
                if (Lit(drawn.PixelAt(x, y)))
                    right = std::max(right, x);
        // Both results are turned back into canvas units, or the windows could not be compared: x
        // also loses the width of the side bar, while the height is only divided by the scale.
        return Vec2{box.TargetToCanvas({static_cast<float>(right), 0}).x, (bottom - top) / box.scale};
    };
    const Vec2 base = extent(1280, 720);
    for (const SDL_Point size : {SDL_Point{1600, 1200}, SDL_Point{1920, 1080}, SDL_Point{1000, 562}})
    {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        const Vec2 scaled = extent(size.x, size.y);
        EXPECT_NEAR(scaled.x, base.x, 6.0f) << "the first line ends in the same place";
        // 3 px is far less than a line of size 26 text, so one line more or fewer can't pass.
        EXPECT_NEAR(scaled.y, base.y, 3.0f) << "as many lines";
    }
}

// A no-break space keeps the words on either side on one line, and is drawn
// as wide as a space: "aa 8 bb cc" breaks after "8", with "8" held to "bb" it
// breaks before "8" and then once more.
TEST_F(RendererTest, NoBreakSpaceJoinsTheWordsOnEitherSide)
{
    TextCache& texts = Offscreen().GetRenderer().Texts();
    const auto size = [&](const std::string& text, int wrap)
    {
        const TextCache::Text drawn = texts.Get(text, 26.0f, wrap, TextAlign::Left);
        return SDL_Point{drawn.width, drawn.height};
    };
    const std::string joined = "aa 8\u00A0bb cc";
    EXPECT_EQ(size(joined, 0).x, size("aa 8 bb cc", 0).x);
    const int line = size("aa", 0).y;
    // The narrowest width that still holds each line wanted below, with a pixel to spare: "aa 8"
    // over "bb cc" for the plain text, and "aa", "8 bb", "cc" for the joined one.
    const int wrap = std::max({size("aa 8", 0).x, size("bb cc", 0).x, size("8 bb", 0).x}) + 1;
    // These two make the line counts certain. If "aa 8 bb" or "8 bb cc" fitted the width, the
    // joined text could do with two lines and the test would prove nothing.
    ASSERT_LT(wrap, size("aa 8 bb", 0).x);
    ASSERT_LT(wrap, size("8 bb cc", 0).x);
    EXPECT_EQ(size("aa 8 bb cc", wrap).y, 2 * line);
    EXPECT_EQ(size(joined, wrap).y, 3 * line);
}

TEST_F(RendererTest, TextIsRenderedAgainOnlyWhenItsWordsOrSizeChange)
{
    Label* label = nullptr;
    Build(
        [&](Scene& scene, SceneObject& root) {
            label = &scene.Create("Distance", &root).Add<Label>("120 m", 40.0f, Vec2{300, 60});
        });
    // This reference and its counter hold for the whole test only because each Draw() below uses
    // the default size and so keeps the same canvas.
    const TextCache& texts = Offscreen().GetRenderer().Texts();
    Draw();
    Draw();
    EXPECT_EQ(texts.Renders(), 1);
    label->color = {1, 0, 0, 1};
    Draw();
    EXPECT_EQ(texts.Renders(), 1) << "a new colour is a tint, not a new text";
    label->text = "121 m";
    Draw();
    EXPECT_EQ(texts.Renders(), 2);
    label->fontSize = 48.0f;
    Draw();
    EXPECT_EQ(texts.Renders(), 3);
    // Neither words nor font size change here, but the box's width is what lines wrap at, so the
    // text has to be laid out again.
    label->size = {200, 60};
    Draw();
    EXPECT_EQ(texts.Renders(), 4);
}

TEST_F(RendererTest, TheFontIsTheTrueTypeFileOfTheFontFolderWhateverItsName)
{
    const auto fonts = assets.Path() / "fonts";
    std::filesystem::rename(fonts / "Quicksand-Bold.ttf", fonts / "Any Name.ttf");
    Build(
        [](Scene& scene, SceneObject& root) {
            scene.Create("Title", &root).Add<Label>("Moonbrew", 40.0f, Vec2{300, 60});
        });
    Draw();

    EXPECT_EQ(ErrorsNaming("font"), 0);
    // No error alone could also mean that no text was attempted; the count shows that the label
    // was rendered with the renamed font.
    EXPECT_EQ(Offscreen().GetRenderer().Texts().Renders(), 1);
}

TEST_F(RendererTest, AFontFolderWithoutAFontIsLoggedOnce)
{
    std::filesystem::remove(assets.Path() / "fonts" / "Quicksand-Bold.ttf");
    Build(
        [](Scene& scene, SceneObject& root) {
            scene.Create("Title", &root).Add<Label>("Moonbrew", 40.0f, Vec2{300, 60});
        });
    Draw();
    Draw();

    // Two frames ask for the font, so a second line would mean that the failure is not remembered.
    // The message has to name the folder for the search to find it.
    EXPECT_EQ(ErrorsNaming((assets.Path() / "fonts").string()), 1);
}

TEST_F(RendererTest, LetterboxMapsWindowPointsToTheCanvas)
{
    struct Case
    {
        const char* what;
        Vec2 window;
        Vec2 point;
        Vec2 canvas;
    };
    // The scale is the smaller of width / 1280 and height / 720, and the rest is split into two
    // bars. 1000 x 1000 gives 0.78125, so the canvas is 562.5 px tall and starts at 218.75. Points
    // in a bar are not clamped: in the 1920 px window x 0 becomes -320, outside the canvas.
    const Case cases[] = {
        {"wide: corner in the bar", {1920, 720}, {0, 0}, {-320, 0}},
        {"wide: left bar's edge", {1920, 720}, {320, 0}, {0, 0}},
        {"wide: right bar's edge", {1920, 720}, {1600, 720}, {1280, 720}},
        {"wide: far corner", {1920, 720}, {1920, 720}, {1600, 720}},
        {"tall: corner in the bar", {1280, 1440}, {0, 0}, {0, -360}},
        {"tall: top bar's edge", {1280, 1440}, {0, 360}, {0, 0}},
        {"tall: bottom bar's edge", {1280, 1440}, {1280, 1080}, {1280, 720}},
        {"twice the size", {2560, 1440}, {2560, 1440}, {1280, 720}},
        {"twice the size: centre", {2560, 1440}, {1280, 720}, {640, 360}},
        {"square and smaller", {1000, 1000}, {0, 218.75f}, {0, 0}},
        {"square and smaller: far edge", {1000, 1000}, {1000, 781.25f}, {1280, 720}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Letterbox box = FitCanvas(c.window);
        const Vec2 canvas = box.TargetToCanvas(c.point);
        EXPECT_NEAR(canvas.x, c.canvas.x, 1e-3f);
        EXPECT_NEAR(canvas.y, c.canvas.y, 1e-3f);
        // Mapping back must return the window point, also for points inside the bars.
        const Vec2 back = box.CanvasToTarget(canvas);
        EXPECT_NEAR(back.x, c.point.x, 1e-3f);
        EXPECT_NEAR(back.y, c.point.y, 1e-3f);
    }
}

TEST_F(RendererTest, LetterboxKeepsTheBarsBlack)
{
    struct Case
    {
        int width;
        int height;
        std::vector<SDL_Point> bars;
        std::vector<SDL_Point> canvas;
    };
    // At 640 x 480 the scale is 0.5, so the canvas is 360 px tall and lies between y 60 and 420.
    // The probes at 62 and 418 are just inside it, those at 30 and 450 in the middle of the bars.
    const Case cases[] = {
        {1920, 720, {{100, 360}, {1820, 360}}, {{330, 10}, {1590, 710}}},
        {1280, 1440, {{640, 100}, {640, 1340}}, {{10, 370}, {1270, 1070}}},
        {640, 480, {{320, 30}, {320, 450}}, {{2, 62}, {638, 418}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        Build(
            [](Scene& scene, SceneObject& root)
            {
                // Both reach far past the canvas.
                scene.Create("Sky").Add<Image>(Sprite{"block"}, Vec2{20, 12});
                // 3000 px would cover even the 1920 px window from edge to edge, so black at the
                // sides shows that drawing is cut off at the canvas.
                ScreenImage(scene, root, {640, 360}, {3000, 3000}, "").color = {1, 1, 1, 1};
            });
        const OffscreenCanvas& drawn = Draw(c.width, c.height);
        for (const SDL_Point p : c.bars)
            EXPECT_PIXEL(drawn, p.x, p.y, kBlack);
        for (const SDL_Point p : c.canvas)
            EXPECT_PIXEL(drawn, p.x, p.y, kWhite);
    }
}

TEST_F(RendererTest, MissingOrBrokenArtDrawsACheckerAndIsLoggedOnce)
{
    for (const std::string name : {"nowhere", "broken"})
    {
        SCOPED_TRACE(name);
        Build(
            [&](Scene& scene, SceneObject& root)
            {
                ScreenImage(scene, root, {640, 360}, {160, 160}, name);
                scene.Create("World").Add<Image>(Sprite{name}, Vec2{1, 1}).Object().localPosition = {-5, 0,
                                                                                                     0};
            });
        // Two pictures over three frames ask for the same name six times, yet a single log line is
        // allowed. The quotes in the search keep to messages that quote exactly this name.
        for (int frame = 0; frame < 3; ++frame)
            Draw();
        EXPECT_EQ(ErrorsNaming("'" + name + "'"), 1);
        const OffscreenCanvas& drawn = Offscreen();
        // The picture spans 560 to 720 across and 280 to 440 down; the area leaves out 2 px on
        // each side so that edge pixels don't add a third colour.
        const SDL_Rect area{562, 282, 156, 156};
        const int magenta = Count(drawn, area, [](Color c) { return Near(c, {1, 0, 1, 1}); });
        const int black = Count(drawn, area, [](Color c) { return Near(c, kBlack); });
        EXPECT_GT(magenta, 156 * 156 / 3);
        EXPECT_GT(black, 156 * 156 / 3);
        EXPECT_EQ(magenta + black, 156 * 156) << "only the checker's two colours";
        // Five units left of the centre is x 640 - 360 = 280, so the probe lies 4 px right of and
        // below the middle of the world picture.
        EXPECT_PIXEL(drawn, 284, 364, (Color{1, 0, 1, 1})); // the world one, a magenta cell
    }
}

TEST_F(RendererTest, SpriteScaledEveryFrameIsNotRasterisedEveryFrame)
{
    Build(
        [](Scene& scene, SceneObject& root)
        {
            // Pulses between 200 and 260 px for as long as the scene runs, while the panel below
            // grows from nothing once and then stays. Together they cover a size that keeps coming
            // back and one that passes only once.
            Image& pulse = ScreenImage(scene, root, {400, 360}, {200, 200});
            Animator& beat = pulse.Object().Add<Animator>();
            beat.states.push_back(
                Tween("Beat", {{0.0f, {}, 1.0f, 1.0f}, {0.5f, {}, 1.3f, 1.0f}, {1.0f, {}, 1.0f, 1.0f}}));
            Image& panel = ScreenImage(scene, root, {900, 360}, {300, 200});
            Animator& open = panel.Object().Add<Animator>();
            open.states.push_back(Tween("Open", {{0.0f, {}, 0.0f, 1.0f}, {1.0f, {}, 1.0f, 1.0f}}, false));
        });
    const SpriteCache& sprites = Offscreen().GetRenderer().Sprites();
    int widest = 0;
    int narrowest = 1280;
    for (int frame = 0; frame < 120; ++frame)
    {
        rt.Frame();
        const OffscreenCanvas& drawn = Draw();
        // One row through the middle is enough to measure the width. It stops at x 640, so the
        // panel, which starts at 750, is not counted.
        const int width = Count(drawn, {0, 360, 640, 1}, Lit);
        widest = std::max(widest, width);
        narrowest = std::min(narrowest, width);
    }
    // Without this a picture that stood still would also pass the limit on loads below.
    EXPECT_GT(widest - narrowest, 50) << "the picture did change size";
    const int loads = sprites.Loads();
    EXPECT_LE(loads, 12) << "a few rasters on the way up, not one a frame";
    for (int frame = 0; frame < 120; ++frame)
    {
        rt.Frame();
        Draw();
    }
    // The pulse runs through the same sizes again, so the rasters from the first round have to
    // serve. A cache that dropped them in between would show up as new loads.
    EXPECT_EQ(sprites.Loads(), loads) << "once it has been at every size, nothing more is made";
}

TEST_F(RendererTest, SpritesAreMadeForTheSizeTheyAreDrawn)
{
    Build(
        [](Scene& scene, SceneObject& root)
        {
            ScreenImage(scene, root, {100, 100}, {20, 20});
            ScreenImage(scene, root, {640, 360}, {400, 400});
        });
    SpriteCache& sprites = Offscreen().GetRenderer().Sprites();
    Draw();
    EXPECT_EQ(sprites.Loads(), 2);
    int small = 0;
    int large = 0;
    // Asks for the sizes just drawn, so the textures come from memory, as the unchanged count of
    // loads confirms. A raster may be somewhat larger than asked for but not smaller, since
    // enlarging it would blur the picture.
    SDL_QueryTexture(sprites.Get("block", {20, 20}), nullptr, nullptr, &small, nullptr);
    SDL_QueryTexture(sprites.Get("block", {400, 400}), nullptr, nullptr, &large, nullptr);
    EXPECT_GE(small, 20);
    EXPECT_LT(small, 24);
    EXPECT_GE(large, 400);
    EXPECT_LT(large, 420);
    EXPECT_EQ(sprites.Loads(), 2);
    // A big window draws the same scene at twice the pixels.
    Draw(2560, 1440);
    // The draw above replaced the canvas, so `sprites` no longer refers to anything and the cache
    // is fetched anew. At scale 2 the 400 px picture needs 800.
    SDL_QueryTexture(Offscreen(2560, 1440).GetRenderer().Sprites().Get("block", {800, 800}), nullptr, nullptr,
                     &large, nullptr);
    EXPECT_GE(large, 800);
}

// A raster file: 8 bytes of magic, width, height and SDL pixel format as
// 32-bit numbers, then the pixels row by row.
struct RasterFile
{
    std::filesystem::path path;
    Uint32 width = 0;
    Uint32 height = 0;
    Uint32 format = 0;
};

// A folder that doesn't exist counts as empty, because iterating over it would throw. The order of
// the result is unspecified, so callers rely on the count or on there being a single file.
std::vector<RasterFile> RastersIn(const std::filesystem::path& folder)
{
    std::vector<RasterFile> found;
    if (!std::filesystem::exists(folder))
        return found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".raster")
            continue;
        RasterFile file{entry.path()};
        std::ifstream in(entry.path(), std::ios::binary);
        // Skips the magic. The three numbers are then read straight into memory, in this machine's
        // byte order.
        in.seekg(8);
        in.read(reinterpret_cast<char*>(&file.width), 4);
        in.read(reinterpret_cast<char*>(&file.height), 4);
        in.read(reinterpret_cast<char*>(&file.format), 4);
        found.push_back(file);
    }
    return found;
}

TEST_F(RendererTest, RastersAreKeptOnDiskAndReadBackInALaterRun)
{
    testsupport::TempFolder cache;
    const auto folder = cache.Path() / "art";
    Build([](Scene& scene, SceneObject& root) { ScreenImage(scene, root, {640, 360}, {400, 400}); });
    const auto drawWithCache = [&]
    {
        // Without this the sprite would come from the old canvas's memory and the file on disk
        // would not be consulted. The disk cache has to be set before the draw, since drawing is
        // what loads the picture.
        canvas.reset(); // a new run: nothing in memory
        Offscreen().GetRenderer().Sprites().SetDiskCache(folder);
        return Draw().PixelAt(640, 360);
    };
    EXPECT_TRUE(Near(drawWithCache(), {1, 1, 1, 1}));
    const auto files = RastersIn(folder);
    ASSERT_EQ(files.size(), 1u);
    const RasterFile file = files.front();
    EXPECT_GE(file.width, 400u);
    // The header is 8 + 3 * 4 = 20 bytes, followed by 4 bytes a pixel. The exact match shows that
    // nothing follows the pixels.
    const auto whole = 20 + static_cast<std::uintmax_t>(file.width) * file.height * 4;
    EXPECT_EQ(std::filesystem::file_size(file.path), whole);

    // Painted green on disk: the next run draws what the file holds.
    {
        // The colour is packed in the file's own pixel format, so the test doesn't depend on which
        // one the renderer picked.
        SDL_PixelFormat* format = SDL_AllocFormat(file.format);
        const Uint32 green = SDL_MapRGBA(format, 0, 255, 0, 255);
        SDL_FreeFormat(format);
        // Opened for reading and writing, which keeps the content; opening it for writing alone
        // would empty the file and lose the header.
        std::fstream io(file.path, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(20);
        for (Uint32 i = 0; i < file.width * file.height; ++i)
            io.write(reinterpret_cast<const char*>(&green), 4);
    }
    EXPECT_TRUE(Near(drawWithCache(), {0, 1, 0, 1}));

    // Cut short: it is rasterised again, and the file made whole.
    std::filesystem::resize_file(file.path, 30);
    EXPECT_TRUE(Near(drawWithCache(), {1, 1, 1, 1}));
    EXPECT_EQ(std::filesystem::file_size(file.path), whole);

    // Other content is another file.
    testsupport::WriteText(assets.Path() / "art" / "block.svg",
                           R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)"
                           R"(<rect x="0" y="0" width="100" height="100" fill="#ff0000"/></svg>)");
    // The name and the drawn size are the same as before, so a cache that went by those alone
    // would still show white.
    EXPECT_TRUE(Near(drawWithCache(), {1, 0, 0, 1}));
    // The file for the earlier content is left in place, hence two.
    EXPECT_EQ(RastersIn(folder).size(), 2u);
}

// What a run drew in its first half minute, the next run makes ahead of
// time, a picture a frame, before anything asks for it.
TEST_F(RendererTest, ArtOfTheLastRunsStartIsMadeBeforeItIsDrawn)
{
    testsupport::TempFolder cache;
    Build(
        [](Scene& scene, SceneObject& root)
        {
            ScreenImage(scene, root, {300, 360}, {400, 400});
            ScreenImage(scene, root, {900, 360}, {200, 100}, "halves");
        });
    Offscreen().GetRenderer().Sprites().SetDiskCache(cache.Path());
    Draw();
    ASSERT_EQ(Offscreen().GetRenderer().Sprites().Loads(), 2);

    canvas.reset();
    // A new canvas that has drawn nothing, so each load counted from here on comes from EndFrame
    // until Draw is called.
    SpriteCache& sprites = Offscreen().GetRenderer().Sprites();
    sprites.SetDiskCache(cache.Path());
    sprites.EndFrame();
    EXPECT_EQ(sprites.Loads(), 1) << "one a frame";
    // More calls than there are pictures left: the count must stop at 2 and not go round again.
    for (int i = 0; i < 3; ++i)
        sprites.EndFrame();
    EXPECT_EQ(sprites.Loads(), 2);
    OffscreenCanvas& drawn = Draw();
    EXPECT_EQ(sprites.Loads(), 2) << "both were ready";
    EXPECT_PIXEL(drawn, 300, 360, (Color{1, 1, 1, 1}));
    EXPECT_PIXEL(drawn, 850, 360, (Color{1, 0, 0, 1}));
}

TEST_F(RendererTest, ScreenshotIsThePngOfTheFrame)
{
    Build(
        [](Scene& scene, SceneObject& root) {
            ScreenImage(scene, root, {640, 360}, {100, 100}, "").color = {1, 0, 0, 1};
        });
    // The "shots" folder doesn't exist yet, so saving has to create it.
    const auto file = assets.Path() / "shots" / "frame.png";
    std::string error;
    ASSERT_TRUE(SaveScreenshot(rt.ActiveScene(), rt.log, file, error)) << error;
    SDL_Surface* loaded = IMG_Load(file.string().c_str());
    ASSERT_NE(loaded, nullptr);
    // The loader picks the surface format by the file, so it is converted to one fixed 32-bit
    // layout that `at` can read as whole numbers.
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(pixels->w, 1280);
    EXPECT_EQ(pixels->h, 720);
    const auto at = [&](int x, int y)
    {
        // The pitch is the length of a row in bytes and may include padding, so it is divided by 4
        // to step in pixels; the width would not do.
        return static_cast<const Uint32*>(pixels->pixels)[y * pixels->pitch / 4 + x];
    };
    // The mask drops the alpha, so only red, green and blue are compared.
    EXPECT_EQ(at(640, 360) & 0xffffff, 0xff0000u);
    EXPECT_EQ(at(10, 10) & 0xffffff, 0x000000u);
    SDL_FreeSurface(pixels);

    // Folders can't be made under /proc, not even by root, so this fails whoever runs the test. A
    // failure must also leave a message for the caller.
    EXPECT_FALSE(SaveScreenshot(rt.ActiveScene(), rt.log, "/proc/no-such-place/frame.png", error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace moonbrew
