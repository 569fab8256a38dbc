#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/PictureTiles.h"
#include "platform/SpriteCache.h"
#include "platform/TextCache.h"

struct SDL_Color;
struct SDL_FRect;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace moonbrew
{

class Camera;
class Image;
class Label;
class Log;
class Scene;
class SceneObject;
class SurfaceCuts;

// The asset folder: the environment variable MOONBREW_ASSETS when it is set;
// otherwise the installed folder, found from the program's own location, when
// it holds the art; otherwise the source tree the build was configured with (a
// program run where it was built). Pictures are in its art/ folder, the font
// is the TrueType file in its fonts/ folder.
std::filesystem::path AssetFolder();
// The choice AssetFolder makes, from what it found: `named` is the variable's
// value (null or empty when unset), `installed` the installed folder's place
// beside the program.
std::filesystem::path ChooseAssetFolder(const char* named, const std::filesystem::path& installed,
                                        const std::filesystem::path& sourceTree);

// How the 1280 x 720 canvas sits in a target of another size: scaled
// uniformly to the largest size that fits, centred, black bars on the two
// sides that are left over. Target points are pixels from the target's
// top-left corner (window coordinates for input, output pixels for drawing).
struct Letterbox
{
    float scale = 1.0f;
    Vec2 offset;

    Vec2 CanvasToTarget(Vec2 canvas) const { return offset + canvas * scale; }
    Vec2 TargetToCanvas(Vec2 target) const { return (target - offset) * (1.0f / scale); }
};

Letterbox FitCanvas(Vec2 targetSize);

// What the draws of frames cost the target, for measuring: a renderer with a
// count attached (Renderer::CountDraws) adds every draw to it; with none
// attached it only tests a pointer. Areas are target pixels inside the canvas.
struct DrawCount
{
    // One draw as it reached SDL: part of a texture copied into a rectangle
    // of the target, or, with no texture, a filled rectangle.
    struct Blit
    {
        SDL_Texture* texture = nullptr;
        std::array<int, 4> source{};         // x, y, width, height in the texture
        std::array<float, 4> dest{};         // and in the target
        int flip = 0;                        // SDL_RendererFlip
        std::array<unsigned char, 4> rgba{}; // the tint, or the fill's colour
        bool blends = true;
    };

    double blendedPixels = 0.0; // drawn by draws that blend
    double copiedPixels = 0.0;  // drawn by draws that copy, without blending
    // What the same pictures would have blended, each drawn whole.
    double wholePixels = 0.0;
    long long draws = 0;
    bool keepBlits = false; // also list the draws in `blits`
    std::vector<Blit> blits;
};

// Draws a scene to an SDL renderer target of any size: the world through
// the main camera (far to near), then the screen elements over it, both
// inside the letterboxed canvas. Pictures and texts are made once and kept
// (see SpriteCache and TextCache).
class Renderer
{
public:
    Renderer(SDL_Renderer& target, Log& log, const std::filesystem::path& assets = AssetFolder());
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Clears the whole target to black and draws one frame of the scene.
    void Draw(const Scene& scene);
    // Small text with a dark backing in the canvas' top-left corner, drawn
    // over whatever is there (the frame statistics).
    void DrawOverlay(const std::string& text);
    // Adds every draw from now on to `count`; null stops counting.
    void CountDraws(DrawCount* count) { counting = count; }
    // Whether big pictures are drawn from their tiles (see PictureTiles), as
    // they are unless this turns it off.
    void CutPictures(bool on);
    // Filtered tiles are taken from `cuts` (made where the rasters are made)
    // as textures are made; it outlives this renderer.
    void TakeCutsFrom(SurfaceCuts& cuts);

    // A new scene has started, drawing `uses` (its art): the pictures and
    // tiles the scene before held are let go at once, not after a while.
    void SceneStarted(const std::vector<ArtUse>& uses);
    // How many pictures are held cut in tiles now.
    int TiledPictures() const { return tiles ? tiles->Pictures() : 0; }

    const Letterbox& CurrentLetterbox() const { return letterbox; }
    SpriteCache& Sprites() { return sprites; }
    TextCache& Texts() { return texts; }

private:
    // Where an object is drawn once the animators and pressed buttons above
    // it have moved, scaled and faded it; in the object's own space.
    struct Placement
    {
        Vec2 centre;
        float scale = 1.0f;
        float alpha = 1.0f;
    };
    // A rectangle in target pixels with its mirroring.
    struct Quad
    {
        Vec2 centre;
        Vec2 size;
        bool flipX = false;
        bool flipY = false;
    };

    static Placement Place(const SceneObject& object);
    void DrawWorld(const Scene& scene, const Camera& camera);
    void DrawScreen(const Scene& scene);
    void DrawImage(const SceneObject& object, const Image& image, const Quad& quad, float animatedScale,
                   float alpha);
    void DrawPicture(const std::string& sprite, const Image& image, const Quad& quad, float rasterScale,
                     Color color);
    void DrawRadial(SDL_Texture* texture, const Quad& quad, float amount, Color color);
    // `width`: the box's width in target pixels when nothing animates it.
    void DrawLabel(const Label& label, const Quad& box, float fontScale, float width, float animatedScale,
                   float alpha);
    // The one way pictures and texts reach the target: `source` of the
    // texture into `dest`, mirrored by `flip`, tinted by `tint`.
    // A piece is part of a picture counted whole by the draw that made it.
    void Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest, int flip, SDL_Color tint,
              bool piece = false);
    void Fill(const SDL_FRect& dest, SDL_Color color);
    // Adds a draw to the count (`share` of its rectangle drawn); a piece's
    // picture was counted whole before.
    void Count(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest, int flip, SDL_Color color,
               bool blends, float share, bool piece);
    double Visible(const SDL_FRect& dest) const; // target pixels inside the canvas
    // Draws a picture from its tiles; false when it is to be drawn whole.
    // Tiles of their own may let go of the texture, which is then null.
    bool DrawTiles(const std::string& sprite, Vec2 pixels, SDL_Texture*& texture, const SDL_FRect& dest,
                   SDL_Color tint);
    // Draws a picture from tiles made before, without its texture; false
    // when there are none for this draw.
    bool DrawKeptTiles(const std::string& sprite, const Image& image, const Quad& quad, Vec2 pixels,
                       SDL_Color tint);
    void DrawTileList(const std::vector<PictureTiles::Tile>& found, const SDL_FRect& dest, SDL_Color tint);
    bool DrawFilteredTiles(const std::string& sprite, SDL_Texture* texture, const SDL_FRect& dest,
                           SDL_Color tint);

    SDL_Renderer& target;
    SpriteCache sprites;
    TextCache texts;
    std::unique_ptr<PictureTiles> tiles;
    Letterbox letterbox;
    float canvasLeft = 0, canvasTop = 0, canvasRight = 0, canvasBottom = 0; // target pixels
    DrawCount* counting = nullptr;
};

// Draws frames offscreen on SDL's software renderer, which needs no video
// driver, so screenshots work headless. One canvas keeps its renderer and
// caches between frames so that many screenshots stay fast.
class OffscreenCanvas
{
public:
    OffscreenCanvas(Log& log, int width = 1280, int height = 720,
                    const std::filesystem::path& assets = AssetFolder());
    ~OffscreenCanvas();
    OffscreenCanvas(const OffscreenCanvas&) = delete;
    OffscreenCanvas& operator=(const OffscreenCanvas&) = delete;

    // False if SDL could not make the surface or the renderer.
    bool Ready() const { return renderer != nullptr; }
    void Draw(const Scene& scene);
    // The last frame drawn, as 0xAARRGGBB pixels.
    const SDL_Surface& Pixels() const { return *surface; }
    Color PixelAt(int x, int y) const;
    bool SavePng(const std::filesystem::path& file, std::string& error) const;

    Renderer& GetRenderer() { return *renderer; }
    SDL_Renderer& Target() { return *sdlRenderer; }
    Log& GetLog() const { return log; }

private:
    Log& log;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdlRenderer = nullptr;
    std::unique_ptr<Renderer> renderer;
};

// Writes what the target shows now, at its own pixel size, as a PNG.
bool SaveTargetPng(SDL_Renderer& target, const std::filesystem::path& file, std::string& error);

// Draws the scene's current frame at 1280 x 720 and writes it as a PNG. The
// offscreen canvas behind it lives for the whole program run.
bool SaveScreenshot(const Scene& scene, Log& log, const std::filesystem::path& file, std::string& error);

} // namespace moonbrew
