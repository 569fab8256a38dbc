// Big pictures cut in tiles: how a picture's pixels divide into pieces, and
// that drawing a picture from its tiles shows exactly what drawing it whole
// showed, pixel for pixel, while it blends less. A picture cut where its
// raster is made finds its tiles at its first draw.

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "TempFolder.h"
#include "TestRuntime.h"
#include "platform/Camera.h"
#include "platform/PictureCut.h"
#include "platform/RasterWorker.h"
#include "platform/Renderer.h"
#include "platform/SurfaceCuts.h"
#include "platform/Ui.h"
#include "shell/SceneTable.h"

namespace moonbrew
{
namespace
{

// Tests cutting at three levels. Small text pictures and a patterned one go straight through the
// cutter, and the pieces are compared with expected lists or with the pixels themselves. Made-up
// scenes, and then the game's own, are drawn on a pair of offscreen canvases, one cutting pictures
// and one not, and the two frames are compared while draw counters measure the blending saved. A
// picture's first draw is whole unless its cut was handed over beforehand, so the scene tests draw
// several frames on the same canvases before reading the counters.
constexpr std::uint32_t kAlpha = 0xff000000u;
// Pixels past each row's end: opaque, so that a cut that read them would
// find tiles opaque or visible that are not.
constexpr int kRowPadding = 3;

// A picture drawn as text, one character a pixel: '.' transparent, '#'
// opaque, '+' half transparent.
struct Picture
{
    // The first row sets the width, and no row may be shorter, since the loop below indexes each
    // one up to that width without a check. Filling the whole buffer with opaque white first is
    // what leaves the padding opaque, as the loop writes only the picture's own pixels.
    explicit Picture(const std::vector<std::string>& rows)
        : width(rows.empty() ? 0 : static_cast<int>(rows[0].size())), height(static_cast<int>(rows.size())),
          pitch(width + kRowPadding), pixels(static_cast<size_t>(pitch * height), 0xffffffffu)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
                // A transparent pixel keeps its colour and has only its alpha at zero, so a cutter
                // that compared whole pixels with 0 would wrongly take it as visible.
                pixels[static_cast<size_t>(y * pitch + x)] =
                    c == '#' ? 0xff336699u : (c == '+' ? 0x80336699u : 0x00336699u);
            }
    }

    // The pitch passed on counts pixels, padding included, not bytes as an SDL pitch does.
    PictureCut Cut(int tile, int margin = 0) const
    {
        return CutPicture(pixels.data(), width, height, pitch, kAlpha, tile, margin);
    }

    // These four stay in this order: members are initialised as declared, pitch is computed from
    // width, and the buffer's size from pitch and height.
    int width;
    int height;
    int pitch;
    std::vector<std::uint32_t> pixels;
};

// Spells a cut out as text for failure messages, for example "visible 0,0 4x4; opaque 0,0 4x4".
std::string Describe(const PictureCut& cut)
{
    std::string text = "visible " + std::to_string(cut.visible.x) + "," + std::to_string(cut.visible.y) +
                       " " + std::to_string(cut.visible.w) + "x" + std::to_string(cut.visible.h) + ";";
    for (const PictureCut::Piece& p : cut.pieces)
        text += std::string(p.opaque ? " opaque " : " blended ") + std::to_string(p.area.x) + "," +
                std::to_string(p.area.y) + " " + std::to_string(p.area.w) + "x" + std::to_string(p.area.h);
    return text;
}

// The lists are compared in order as well as content: in the mixed picture the opaque piece is
// expected ahead of the blended ones.
TEST(PictureCut, PiecesCoverWhatShowsAndSayWhatMayBeCopied)
{
    using Piece = PictureCut::Piece;
    // At tile size 4 this 10 by 8 picture gives columns 4, 4 and 2 wide. The two upper left tiles
    // are opaque and join to 8 by 4, and the upper right one is empty. Each lower tile shows a
    // single pixel and shrinks to it, but stays blended even where that pixel is '#', because the
    // tile around it is not opaque. The lowest visible pixel is in row 6, hence a visible height
    // of 7.
    const std::vector<std::string> mixed = {
        "########..", //
        "########..", //
        "########..", //
        "########..", //
        "....+....#", //
        "..........", //
        "..#.......", //
        "..........", //
    };
    // With a margin of 1 the left tile reaches column 4, which is empty, so it can no longer be
    // copied. The right tile reaches column 3, which is opaque, so its first column may show
    // colour and is kept as a piece 1 wide. The visible area still counts only the picture's own
    // pixels.
    const std::vector<std::string> halves = {
        "####....", //
        "####....", //
        "####....", //
        "####....", //
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        int tile;
        int margin;
        PixelRect visible;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"all transparent: nothing to draw", {"...", "...", "..."}, 4, 0, {}, {}},
        {"all opaque, tiles cut short at the edges: one opaque piece",
         {"#########", "#########", "#########", "#########", "#########"},
         4,
         0,
         {0, 0, 9, 5},
         {{{0, 0, 9, 5}, true}}},
        {"opaque tiles joined, an empty tile left out, the rest trimmed to what they show",
         mixed,
         4,
         0,
         {0, 0, 10, 7},
         {{{0, 0, 8, 4}, true}, {{2, 6, 1, 1}, false}, {{4, 4, 1, 1}, false}, {{9, 4, 1, 1}, false}}},
        {"rows of opaque runs of other widths stay apart",
         {"####....", "####....", "########", "########"},
         2,
         0,
         {0, 0, 8, 4},
         {{{0, 0, 4, 2}, true}, {{0, 2, 8, 2}, true}}},
        {"a picture smaller than a tile is trimmed",
         {"....", ".+#.", "...."},
         8,
         0,
         {1, 1, 2, 1},
         {{{1, 1, 2, 1}, false}}},
        {"without a margin, halves are opaque and empty", halves, 4, 0, {0, 0, 4, 4}, {{{0, 0, 4, 4}, true}}},
        {"a filtered draw's margin: the opaque half reads the empty one, which reads the opaque one",
         halves,
         4,
         1,
         {0, 0, 4, 4},
         {{{0, 0, 4, 4}, false}, {{4, 0, 1, 4}, false}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const PictureCut cut = Picture(c.rows).Cut(c.tile, c.margin);
        EXPECT_EQ(cut.visible, c.visible) << Describe(cut);
        EXPECT_EQ(cut.pieces, c.pieces) << Describe(cut);
    }
}

// Checks the cut against the pixels instead of a written list, so it holds for whatever way the
// cutter joins its tiles.
TEST(PictureCut, EveryVisiblePixelIsInExactlyOnePieceAndOpaquePiecesHoldOnlyOpaquePixels)
{
    // 53 by 37 is not a multiple of any tile size tried, so the right and bottom tiles are cut
    // short, and a tile of 64 is larger than the whole picture.
    std::vector<std::string> rows;
    for (int y = 0; y < 37; ++y)
    {
        std::string row;
        // Half transparent pixels are strewn over blocks of 9 by 5. For example (0,0) gives 0 and
        // is '+', (1,0) gives 7 and lies in block 0, so '#', and (9,0) gives 63 % 11 = 8 in block
        // 1, so '.'.
        for (int x = 0; x < 53; ++x)
            row += (x * 7 + y * 3) % 11 == 0 ? '+' : ((x / 9 + y / 5) % 3 == 0 ? '#' : '.');
        rows.push_back(row);
    }
    const Picture picture(rows);
    for (const int tile : {4, 8, 16, 64})
    {
        SCOPED_TRACE("tile " + std::to_string(tile));
        const PictureCut cut = picture.Cut(tile);
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
            {
                const std::uint32_t pixel = picture.pixels[static_cast<size_t>(y * picture.pitch + x)];
                int covering = 0;
                for (const PictureCut::Piece& p : cut.pieces)
                {
                    const bool inside =
                        x >= p.area.x && x < p.area.x + p.area.w && y >= p.area.y && y < p.area.y + p.area.h;
                    covering += inside ? 1 : 0;
                    if (inside && p.opaque)
                    {
                        ASSERT_EQ(pixel & kAlpha, kAlpha) << "at " << x << "," << y;
                    }
                }
                // Overlapping pieces would blend a pixel twice and change its colour. A
                // transparent pixel may lie in one piece or in none; a visible one must lie in
                // one.
                ASSERT_LE(covering, 1) << "at " << x << "," << y;
                if ((pixel & kAlpha) != 0)
                {
                    ASSERT_EQ(covering, 1) << "at " << x << "," << y;
                }
            }
        // The empty stretches of small tiles are left out.
        if (tile == 4)
        {
            EXPECT_LT(cut.BlendedArea() + cut.OpaqueArea(),
                      static_cast<long long>(picture.width) * picture.height);
        }
    }
}

// The differing pixels of two frames of the same size.
int Differences(const SDL_Surface& a, const SDL_Surface& b)
{
    int count = 0;
    for (int y = 0; y < a.h; ++y)
    {
        // An SDL pitch is in bytes, so the row is found through a byte pointer before it is read
        // as 32-bit pixels. Both surfaces must have that pixel size.
        const auto* ra =
            reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(a.pixels) + y * a.pitch);
        const auto* rb =
            reinterpret_cast<const std::uint32_t*>(static_cast<const Uint8*>(b.pixels) + y * b.pitch);
        for (int x = 0; x < a.w; ++x)
            count += ra[x] != rb[x] ? 1 : 0;
    }
    return count;
}

// The same frames drawn twice: as the game draws them, and with every
// picture drawn whole.
struct TwoCanvases
{
    TwoCanvases(Log& log, const std::filesystem::path& assets)
        : cut(log, 1280, 720, assets), whole(log, 1280, 720, assets)
    {
        whole.GetRenderer().CutPictures(false);
        // The renderers are given the addresses of this object's own counters, so it must stay
        // where it is while it draws. The counts add up over frames until a test resets them in
        // place.
        cut.GetRenderer().CountDraws(&cutCount);
        whole.GetRenderer().CountDraws(&wholeCount);
    }

    // Draws the scene on both; the number of pixels that differ.
    int Draw(const Scene& scene)
    {
        // Both canvases draw the same unchanged scene once per call, so their frame counts stay in
        // step and a difference can only come from the way pictures are drawn.
        cut.Draw(scene);
        whole.Draw(scene);
        return Differences(cut.Pixels(), whole.Pixels());
    }

    OffscreenCanvas cut;
    OffscreenCanvas whole;
    DrawCount cutCount;
    DrawCount wholeCount;
};

TEST(PictureTiles, PicturesDrawnFromTilesShowWhatTheyShowedDrawnWhole)
{
    testsupport::TempFolder assets;
    // The folder has to exist first, as opening a file stream does not create it. The stream below
    // is a temporary, so the file is closed before a canvas reads it.
    std::filesystem::create_directories(assets.Path() / "art");
    // An opaque band, a see-through disc, soft edges and empty air.
    std::ofstream(assets.Path() / "art" / "scenery.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="360">)"
        << R"(<rect x="0" y="250" width="640" height="110" fill="#2a6a3a"/>)"
        << R"(<circle cx="420" cy="140" r="90" fill="#f0e070" fill-opacity="0.6"/>)"
        << R"(<path d="M40 250 L130 40 L220 250 Z" fill="#1c3c2c"/></svg>)";
    struct Case
    {
        const char* what;
        Vec2 at; // the picture's centre, canvas pixels
        Vec2 size;
        Color color;
    };
    // The fractional places and sizes put tile edges between screen pixels, where a seam would
    // show. In the second case the left edge is at 150.6 - 320 = -169.4 and the top at 100.2 - 180
    // = -79.8; in the third the right edge is at 1100.5 + 327.65 = 1428.15, past the canvas's
    // 1280.
    const Case cases[] = {
        {"scaled down, at a fractional place", {400.3f, 300.7f}, {611.7f, 343.9f}, {1, 1, 1, 1}},
        {"partly off the left and top edges", {150.6f, 100.2f}, {640.0f, 360.0f}, {1, 1, 1, 1}},
        {"partly off the right edge, scaled up", {1100.5f, 450.5f}, {655.3f, 368.6f}, {1, 1, 1, 1}},
        {"faded: opaque tiles blend", {640.0f, 360.0f}, {600.2f, 337.6f}, {1, 1, 1, 0.6f}},
        {"tinted", {640.0f, 360.0f}, {600.2f, 337.6f}, {0.5f, 0.8f, 1, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        test::TestRuntime rt;
        rt.Boot(
            [&](Scene& scene)
            {
                SceneObject& eye = scene.Create("Main Camera");
                scene.SetMainCamera(&eye.Add<Camera>());
                SceneObject& root = scene.Create("Canvas");
                root.Add<Canvas>();
                SceneObject& o = scene.Create("Scenery", &root);
                o.localPosition = {c.at.x, c.at.y, 0.0f};
                o.Add<Image>(Sprite{"scenery"}, c.size).color = c.color;
            });
        // New canvases for each case, so that no tiles carry over and each one goes through the
        // whole first frame again.
        TwoCanvases canvases(rt.log, assets.Path());
        // The first frame draws it whole and the second cuts it.
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_EQ(canvases.Draw(rt.ActiveScene()), 0) << "frame " << frame;
        // Drops the counts of the first frames, one of which was drawn whole, so the limits below
        // judge a single settled frame.
        canvases.cutCount = {};
        canvases.wholeCount = {};
        ASSERT_EQ(canvases.Draw(rt.ActiveScene()), 0);
        // The empty air is left out; the opaque band is copied unless faded.
        const double whole = canvases.wholeCount.blendedPixels;
        // The band fills 110 of 360 rows, about 0.31 of the picture, which leaves room above the
        // 0.2 that must be copied. A tint with full alpha still allows copying, but a fade makes
        // the band blend too, hence the looser limit of 0.8 and no copied pixels at all.
        if (c.color.a == 1.0f)
        {
            EXPECT_LT(canvases.cutCount.blendedPixels, 0.4 * whole);
            EXPECT_GT(canvases.cutCount.copiedPixels, 0.2 * whole);
        }
        else
        {
            EXPECT_LT(canvases.cutCount.blendedPixels, 0.8 * whole);
            EXPECT_EQ(canvases.cutCount.copiedPixels, 0.0);
        }
        // The cutting renderer's tally of what whole drawing would have blended must agree with
        // what the other canvas really blended.
        EXPECT_DOUBLE_EQ(canvases.cutCount.wholePixels, canvases.wholeCount.blendedPixels);
    }
}

// On the software renderer a picture kept in tiles is drawn from them alone:
// its texture is let go, and made again (then kept) once a draw needs the
// picture whole.
TEST(PictureTiles, APictureKeptInTilesLetsGoOfItsTextureUntilItIsDrawnWhole)
{
    testsupport::TempFolder assets;
    std::filesystem::create_directories(assets.Path() / "art");
    std::ofstream(assets.Path() / "art" / "scenery.svg")
        << R"(<svg xmlns="http://www.w3.org/2000/svg" width="640" height="360">)"
        << R"(<rect x="0" y="250" width="640" height="110" fill="#2a6a3a"/>)"
        << R"(<circle cx="420" cy="140" r="90" fill="#f0e070" fill-opacity="0.6"/></svg>)";
    test::TestRuntime rt;
    // Points into the scene, which owns the image; the test keeps it to change the fill between
    // frames.
    Image* image = nullptr;
    rt.Boot(
        [&](Scene& scene)
        {
            SceneObject& root = scene.Create("Canvas");
            root.Add<Canvas>();
            SceneObject& o = scene.Create("Scenery", &root);
            o.localPosition = {640.0f, 360.0f, 0.0f};
            image = &o.Add<Image>(Sprite{"scenery"}, Vec2{600.2f, 337.6f});
        });
    TwoCanvases canvases(rt.log, assets.Path());
    Renderer& renderer = canvases.cut.GetRenderer();
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(canvases.Draw(rt.ActiveScene()), 0) << "frame " << frame;
    EXPECT_EQ(renderer.TiledPictures(), 1);
    EXPECT_EQ(renderer.Sprites().Textures(), 0) << "the tiles are all that is held";
    // The baseline for the checks below: going back to the whole picture may add one load, not one
    // for each frame.
    const int loads = renderer.Sprites().Loads();
    ASSERT_EQ(canvases.Draw(rt.ActiveScene()), 0);

    // Half of it, as a fill draws it: only the whole picture will do.
    image->fillMethod = FillMethod::Horizontal;
    image->SetFillAmount(0.5f);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(canvases.Draw(rt.ActiveScene()), 0) << "half, frame " << frame;
    EXPECT_EQ(renderer.Sprites().Textures(), 1);
    EXPECT_EQ(renderer.Sprites().Loads(), loads + 1) << "made again once";
    image->SetFillAmount(1.0f);
    for (int frame = 0; frame < 3; ++frame)
        ASSERT_EQ(canvases.Draw(rt.ActiveScene()), 0) << "whole again, frame " << frame;
    EXPECT_EQ(renderer.Sprites().Textures(), 1) << "needed whole once, it is kept";
    EXPECT_EQ(renderer.Sprites().Loads(), loads + 1);
}

TEST(PictureTiles, APictureCutWhereItsRasterIsMadeIsDrawnFromTilesAtItsFirstDraw)
{
    // An opaque top half, a see-through patch and empty air below.
    const auto picture = []
    {
        // Each call makes a new surface with the same pixels, and whoever receives it must free
        // it.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 192, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, 0x00000000u);
        const SDL_Rect top{0, 0, 256, 96};
        SDL_FillRect(s, &top, 0xff336699u);
        const SDL_Rect patch{40, 120, 70, 30};
        SDL_FillRect(s, &patch, 0x80ffcc00u);
        return s;
    };
    test::TestRuntime rt;
    OffscreenCanvas canvas(rt.log);
    // Declared before the worker because the callback holds a reference to it and runs while the
    // worker lives.
    SurfaceCuts cuts;
    SDL_Surface* made = nullptr;
    {
        RasterWorker worker(1);
        // Set before the picture is added, so that the callback is in place when its raster is
        // made.
        worker.AfterMaking([&](SDL_Surface& surface) { cuts.Cut(surface); });
        worker.Add("picture", picture, true);
        // Bounds the wait, so that a picture that never arrives ends in the null check below and
        // not in an endless loop.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (worker.Pending("picture") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        made = worker.Take("picture");
    }
    ASSERT_NE(made, nullptr);
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&canvas.Target(), made);
    PictureCut cut;
    // The cut is found through the surface, so it has to be taken before the surface is freed.
    ASSERT_TRUE(cuts.Take(*made, cut));
    EXPECT_FALSE(cuts.Take(*made, cut)) << "taken once";
    SDL_FreeSurface(made);
    // One made elsewhere, never cut on a thread, is cut as it is taken.
    SDL_Surface* elsewhere = picture();
    PictureCut cutHere;
    EXPECT_TRUE(cuts.TakeOrCut(*elsewhere, cutHere));
    // Equal pixels must give equal pieces, whether they were cut by the worker's callback or here.
    EXPECT_EQ(cutHere.pieces, cut.pieces);
    SDL_FreeSurface(elsewhere);

    PictureTiles given(canvas.Target(), true);
    given.UseCut(texture, cut);
    // Find returns the tiles to draw, or null when the picture has to be drawn whole. The size
    // asked for is twice the picture's 256 by 192.
    const auto* first = given.Find("picture", texture, 512, 384);
    ASSERT_NE(first, nullptr) << "its first draw is from tiles";
    // Read back from the texture, as without the cut: from the second frame.
    PictureTiles readBack(canvas.Target(), true);
    EXPECT_EQ(readBack.Find("picture", texture, 512, 384), nullptr);
    // Without the end of the frame the next Find would still belong to the first one.
    readBack.EndFrame();
    const auto* second = readBack.Find("picture", texture, 512, 384);
    ASSERT_NE(second, nullptr);
    // The loop indexes both lists by the same number, so their sizes must agree before it starts.
    ASSERT_EQ(first->size(), second->size());
    for (size_t i = 0; i < first->size(); ++i)
    {
        const PictureTiles::Tile& a = (*first)[i];
        const PictureTiles::Tile& b = (*second)[i];
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.opaque == b.opaque)
            << "tile " << i;
    }

    // A cut never reaches another surface or texture made later at the same
    // address: those carry no mark of it.
    SDL_Surface* again = picture();
    cuts.Cut(*again);
    // Clearing the mark imitates a new surface at the old address: the pointer is the same, yet
    // the cut must not be handed out.
    again->userdata = nullptr;
    EXPECT_FALSE(cuts.Take(*again, cut));
    SDL_FreeSurface(again);
    PictureTiles stale(canvas.Target(), true);
    stale.UseCut(texture, cut);
    // The same for a texture: the cut was given for this very pointer, but with the mark gone the
    // first Find has to answer null, as for a picture never cut.
    SDL_SetTextureUserData(texture, nullptr);
    EXPECT_EQ(stale.Find("picture", texture, 512, 384), nullptr);
    SDL_DestroyTexture(texture);
}

// The game's scenes as a player sees them.
class PictureTilesInTheGame : public test::GameTest
{
};

TEST_F(PictureTilesInTheGame, TheJourneyLooksTheSameDrawnFromTiles)
{
    Start(scenes::kJourney);
    TwoCanvases canvases(game.log, AssetFolder());
    ASSERT_EQ(canvases.Draw(Active()), 0) << "before the tap";
    // The scripted tap starts the run, so the later comparisons see the scene in motion and not at
    // rest.
    Drive("tap\nframes 2");
    for (int step = 0; step < 8; ++step)
    {
        Drive("frames 15");
        ASSERT_EQ(canvases.Draw(Active()), 0) << "step " << step;
    }
    // The counters were never reset, so this covers all nine draws, including the first, where
    // pictures are still drawn whole.
    EXPECT_LT(canvases.cutCount.blendedPixels, canvases.wholeCount.blendedPixels / 2);
}

TEST_F(PictureTilesInTheGame, TheOtherScenesLookTheSameDrawnFromTiles)
{
    for (const int scene :
         {scenes::kIntro, scenes::kMenu, scenes::kLab, scenes::kAchievements, scenes::kShop})
    {
        SCOPED_TRACE("scene " + std::to_string(scene));
        Start(scene);
        // Each scene gets its own pair, so its first comparison is made without tiles from the
        // scene before.
        TwoCanvases canvases(game.log, AssetFolder());
        for (int step = 0; step < 3; ++step)
        {
            // Comparing before moving on checks the scene as it opens, then after 20 and 40
            // frames.
            ASSERT_EQ(canvases.Draw(Active()), 0) << "step " << step;
            Drive("frames 20");
        }
    }
}

} // namespace
} // namespace moonbrew
