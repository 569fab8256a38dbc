/*
 * Draws a scene's world and screen objects into an SDL renderer, fitted to a fixed canvas with
 * black bars around it. Draw sets the letterbox and the canvas edges first, because the placing,
 * culling and counting below read them, then visits the objects in draw order and ends the caches'
 * frame. An image passes from DrawImage to DrawPicture, which picks kept tiles, a radial fan, new
 * tiles or one plain copy; a label becomes a cached text texture. The offscreen canvas runs the
 * same path over a software surface for screenshots and pixel checks.
 */
#include "platform/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/PictureCut.h"
#include "platform/Scene.h"
#include "platform/SceneObject.h"
#include "platform/SceneText.h"
#include "platform/SurfaceCuts.h"
#include "platform/Ui.h"

namespace moonbrew
{

namespace
{

constexpr float kPressedScale = 0.95f;
constexpr float kPressedShade = 0.8f;
constexpr float kDimmedShade = 0.6f;
constexpr float kDimmedAlpha = 0.7f;
constexpr float kOverlayFontPixels = 18.0f;
constexpr float kOverlayMargin = 8.0f;
constexpr float kPi = 3.14159265358979f;

Uint8 Byte(float v)
{
    // Rounded and not cut off, so 0.5 gives 127.5 and then 128.
    return static_cast<Uint8>(std::lround(Clamp01(v) * 255.0f));
}

SDL_Color ToSdl(Color c)
{
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

SDL_FRect RectOf(Vec2 centre, Vec2 size)
{
    return {centre.x - size.x / 2, centre.y - size.y / 2, size.x, size.y};
}

// What a horizontal or vertical fill shows: the same share of the picture
// (from its left, or its bottom) and of the rectangle it is drawn in. A
// mirrored picture fills from the mirrored side.
struct FillCut
{
    SDL_FRect dest;
    float u = 1.0f; // share of the picture's width
    float v = 1.0f; // and of its height
};

// The pixels of a texture's side a fill draws.
int SourceSide(int side, float share)
{
    // At least one pixel, so a very small share still has something to copy. A share near 1 can
    // round to the full side: 64 pixels at 0.995 are 63.68, hence 64, and the picture then counts
    // as whole.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(side) * share)));
}

FillCut CutForFill(FillMethod method, float amount, SDL_FRect dest, bool flipX, bool flipY)
{
    FillCut cut{dest};
    if (method == FillMethod::Horizontal)
    {
        cut.u = amount;
        // The kept part moves to the right end when mirrored: at 0.25, a rectangle at x 100 and
        // 200 wide becomes x 250 and 50 wide. The shift uses the full width, so it would also hold
        // after the next line only because dest is a copy.
        if (flipX)
            cut.dest.x += dest.w * (1.0f - amount);
        cut.dest.w *= amount;
    }
    else if (method == FillMethod::Vertical)
    {
        cut.v = amount;
        // With y running down, a fill from the bottom has to start lower: at 0.25, a rectangle at
        // y 100 and 200 high starts at y 250. A picture flipped vertically fills from the top, so
        // its start stays.
        if (!flipY)
            cut.dest.y += dest.h * (1.0f - amount);
        cut.dest.h *= amount;
    }
    return cut;
}

// The outline of a radial fill in the picture's own 0..1 square (y down):
// from the top centre clockwise to `amount` of the full turn, passing
// through the corners it goes round, so the filled share is exact.
std::vector<SDL_FPoint> RadialOutline(float amount)
{
    const auto onEdge = [](float angle)
    {
        const float dx = std::sin(angle);
        const float dy = -std::cos(angle);
        // Stretches the direction until its longer component reaches 0.5, which puts the point on
        // the square's edge. At least one of sine and cosine is well away from zero, so the
        // division holds for every angle.
        const float t = 0.5f / std::max(std::abs(dx), std::abs(dy));
        return SDL_FPoint{0.5f + dx * t, 0.5f + dy * t};
    };
    const float end = amount * 2.0f * kPi;
    std::vector<SDL_FPoint> outline{{0.5f, 0.0f}};
    const std::array<SDL_FPoint, 4> corners{{{1, 0}, {1, 1}, {0, 1}, {0, 0}}};
    // The corners lie at 45, 135, 225 and 315 degrees. For an amount of 0.25 the end is 90
    // degrees, so the top right corner alone is passed and the outline is (0.5, 0), (1, 0), (1,
    // 0.5): with the centre, two triangles of an eighth each.
    for (int i = 0; i < 4; ++i)
        if ((i * 2 + 1) * kPi / 4 < end)
            outline.push_back(corners[i]);
    outline.push_back(onEdge(end));
    return outline;
}

// The bundled font: the first TrueType file (by name) in the font folder. With
// none, the folder itself, which the text cache then reports it cannot open.
std::filesystem::path BundledFont(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> fonts;
    std::error_code error;
    // Given an error code, the iterator is simply empty for a missing folder, which leads to the
    // fallback below. The order of a folder's entries is not fixed, hence the smallest path is
    // chosen at the end.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".ttf")
            fonts.push_back(entry.path());
    if (fonts.empty())
        return folder;
    return *std::min_element(fonts.begin(), fonts.end());
}

} // namespace

std::filesystem::path ChooseAssetFolder(const char* named, const std::filesystem::path& installed,
                                        const std::filesystem::path& sourceTree)
{
    // A folder named by the caller wins without being checked. The installed folder has to hold an
    // art folder to be chosen, so a program run from its build folder falls through to the source
    // tree.
    if (named && *named)
        return named;
    std::error_code ignored;
    if (!installed.empty() && std::filesystem::is_directory(installed / "art", ignored))
        return installed.lexically_normal();
    return sourceTree;
}

std::filesystem::path AssetFolder()
{
    // SDL knows where the running program is: its folder, with a separator at the end.
    std::filesystem::path installed;
    // SDL may give null here; installed then stays empty and ChooseAssetFolder passes over it. The
    // string belongs to the caller and is released with SDL_free.
    if (char* base = SDL_GetBasePath())
    {
        installed = std::filesystem::path(base) / MOONBREW_INSTALLED_ASSETS;
        SDL_free(base);
    }
    return ChooseAssetFolder(std::getenv("MOONBREW_ASSETS"), installed, MOONBREW_ASSET_DIR);
}

Letterbox FitCanvas(Vec2 targetSize)
{
    const Vec2 canvas = Input::kCanvasSize;
    const float scale = std::min(targetSize.x / canvas.x, targetSize.y / canvas.y);
    // Written as a negation so that a NaN is caught along with zero, as from a window of no size.
    // Later code divides by sizes derived from the scale or multiplies by it, and gets a plain 1
    // instead.
    if (!(scale > 0.0f))
        return {1.0f, {}};
    // The smaller ratio fits both sides, and what is left over is split evenly. A canvas of 1000
    // by 2000 in a target of 1000 by 1000 gets scale 0.5 and an offset of 250 across and 0 down.
    return {scale, {(targetSize.x - canvas.x * scale) / 2, (targetSize.y - canvas.y * scale) / 2}};
}

Renderer::Renderer(SDL_Renderer& t, Log& l, const std::filesystem::path& assets)
    : target(t), sprites(t, l, assets / "art"), texts(t, l, BundledFont(assets / "fonts"))
{
    CutPictures(true);
}

void Renderer::CutPictures(bool on)
{
    SDL_RendererInfo info;
    // A renderer whose info cannot be read is treated as not being software, and so gets filtered
    // tiles.
    const bool software = SDL_GetRendererInfo(&target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // Turning it on twice keeps the tiles already made; turning it off drops them, and pictures
    // are then copied whole.
    if (on && !tiles)
        tiles = std::make_unique<PictureTiles>(target, !software);
    else if (!on)
        tiles.reset();
}

void Renderer::TakeCutsFrom(SurfaceCuts& cuts)
{
    // The hook keeps references to this renderer and to cuts, so both must outlive its use. The
    // tiles are looked up at each upload and not captured, because CutPictures may make or drop
    // them later.
    sprites.uploaded = [this, &cuts](SDL_Texture* texture, SDL_Surface& pixels)
    {
        PictureCut cut;
        // Filtered tiles are parts of the texture and can use a cut at once, so one is made here
        // if none is ready. Otherwise a cut is used just when it has already been made.
        const bool made = tiles && tiles->Filtered() ? cuts.TakeOrCut(pixels, cut) : cuts.Take(pixels, cut);
        if (made && tiles)
            tiles->UseCut(texture, cut);
    };
}

Renderer::~Renderer() = default;

void Renderer::SceneStarted(const std::vector<ArtUse>& uses)
{
    sprites.KeepOnly(uses);
    if (tiles)
        tiles->ForgetUndrawn();
}

void Renderer::Draw(const Scene& scene)
{
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(&target, &width, &height);
    letterbox = FitCanvas({static_cast<float>(width), static_cast<float>(height)});
    SDL_RenderSetClipRect(&target, nullptr);
    SDL_SetRenderDrawColor(&target, 0, 0, 0, 255);
    SDL_RenderClear(&target);
    // Nothing spills into the bars, however far the world reaches.
    const Vec2 corner = letterbox.CanvasToTarget({});
    const Vec2 far = letterbox.CanvasToTarget(Input::kCanvasSize);
    // The size is the rounded difference of the two corners. The whole-pixel rectangle used for
    // clipping is also the source of the four edges, so culling and counting agree with what SDL
    // lets through.
    const SDL_Rect canvas{static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)),
                          static_cast<int>(std::lround(far.x - corner.x)),
                          static_cast<int>(std::lround(far.y - corner.y))};
    SDL_RenderSetClipRect(&target, &canvas);
    canvasLeft = static_cast<float>(canvas.x);
    canvasTop = static_cast<float>(canvas.y);
    canvasRight = static_cast<float>(canvas.x + canvas.w);
    canvasBottom = static_cast<float>(canvas.y + canvas.h);
    // Without a main camera the world is left out, but the screen objects are still drawn. They
    // come second and so lie over the world.
    if (const Camera* camera = scene.MainCamera())
        DrawWorld(scene, *camera);
    DrawScreen(scene);
    SDL_RenderSetClipRect(&target, nullptr);
    // Ends the frame for the caches once the world and the screen have both asked for their
    // pictures and texts.
    sprites.EndFrame();
    texts.EndFrame();
    if (tiles)
        tiles->EndFrame();
}

Renderer::Placement Renderer::Place(const SceneObject& object)
{
    Placement p{object.WorldPosition().XY()};
    // Climbs from the object to the root, so a pressed button or an animated panel carries its
    // children with it. Scales and alphas multiply: two ancestors at half alpha leave a quarter.
    for (const SceneObject* o = &object; o; o = o->Parent())
    {
        float scale = 1.0f;
        Vec2 offset;
        if (const Animator* animator = o->Get<Animator>(); animator && animator->IsLive())
        {
            scale = animator->VisualScale();
            offset = animator->VisualOffset();
            p.alpha *= animator->VisualAlpha();
        }
        if (const Button* button = o->Get<Button>(); button && button->pressed && button->CanReact())
            scale *= kPressedScale;
        // The alpha has been applied above, so an ancestor that merely fades can skip the
        // geometry.
        if (scale == 1.0f && offset == Vec2{})
            continue;
        // Scaled about the animated object's centre, then moved.
        const Vec2 pivot = o->WorldPosition().XY();
        // With the pivot at x 100 and a scale of 0.5, a child centred at 140 moves to 120. Nearer
        // ancestors are applied first, and the next one up then scales the result as a whole.
        p.centre = pivot + (p.centre - pivot) * scale + offset;
        p.scale *= scale;
    }
    return p;
}

void Renderer::DrawWorld(const Scene& scene, const Camera& camera)
{
    const float pixelsPerUnit = camera.PixelsPerUnit() * letterbox.scale;
    for (const SceneObject* object : scene.WorldDrawOrder())
    {
        const Placement p = Place(*object);
        const Vec3 scale = object->WorldScale();
        // The animated centre is used with the object's own depth, since Place works in two
        // dimensions. Offsets are therefore in world units here, and in canvas units for screen
        // objects.
        const Vec3 screen = camera.WorldToScreen({p.centre.x, p.centre.y, object->WorldPosition().z});
        const Vec2 centre = letterbox.CanvasToTarget(screen.XY());
        if (const Image* image = object->Get<Image>(); image && image->Enabled())
        {
            // A negative size or scale means mirroring: the sign goes into the flip flags and the
            // magnitude into the quad. Two negatives on one axis cancel out.
            const Vec2 size{image->size.x * scale.x, image->size.y * scale.y};
            const Quad quad{
                centre,
                {std::abs(size.x) * p.scale * pixelsPerUnit, std::abs(size.y) * p.scale * pixelsPerUnit},
                size.x < 0,
                size.y < 0};
            DrawImage(*object, *image, quad, p.scale, p.alpha);
        }
        // A label in the world (a berry's pop-up text) stands at its object's
        // place on screen; its font and box are in canvas pixels.
        if (const Label* label = object->Get<Label>(); label && label->Enabled())
        {
            const float unit = letterbox.scale * p.scale;
            const Vec2 box{std::abs(label->size.x) * unit, std::abs(label->size.y) * unit};
            // The box carries the animation's scale, but the width passed for wrapping does not,
            // so lines break at the same words while the label grows or shrinks.
            DrawLabel(*label, {centre, box}, letterbox.scale, std::abs(label->size.x) * letterbox.scale,
                      p.scale, p.alpha);
        }
    }
}

void Renderer::DrawScreen(const Scene& scene)
{
    for (const SceneObject* object : scene.ScreenDrawOrder())
    {
        const Image* image = object->Get<Image>();
        const Label* label = object->Get<Label>();
        const bool drawImage = image && image->Enabled();
        const bool drawLabel = label && label->Enabled();
        // Checked before Place, which climbs the whole chain of parents, so that objects with
        // nothing to show cost little.
        if (!drawImage && !drawLabel)
            continue;
        const Placement p = Place(*object);
        const Vec3 scale = object->WorldScale();
        const Vec2 centre = letterbox.CanvasToTarget(p.centre);
        const float unit = letterbox.scale * p.scale;
        if (drawImage)
        {
            const Vec2 size{image->size.x * scale.x, image->size.y * scale.y};
            DrawImage(*object, *image,
                      {centre, {std::abs(size.x) * unit, std::abs(size.y) * unit}, size.x < 0, size.y < 0},
                      p.scale, p.alpha);
        }
        if (drawLabel)
        {
            const Vec2 box{std::abs(label->size.x * scale.x) * unit,
                           std::abs(label->size.y * scale.y) * unit};
            // The object's vertical scale alone sizes the font, while its horizontal scale widens
            // the box the text wraps in.
            DrawLabel(*label, {centre, box}, letterbox.scale * std::abs(scale.y),
                      std::abs(label->size.x * scale.x) * letterbox.scale, p.scale, p.alpha);
        }
    }
}

void Renderer::DrawImage(const SceneObject& object, const Image& image, const Quad& quad, float animatedScale,
                         float alpha)
{
    Color color = image.color;
    color.a *= alpha;
    if (const Button* button = object.Get<Button>())
    {
        // A button that cannot react is dimmed whether or not it is pressed. The shade darkens the
        // colour, and such a button also loses some of its alpha.
        const float shade = !button->CanReact() ? kDimmedShade : (button->pressed ? kPressedShade : 1.0f);
        color = {color.r * shade, color.g * shade, color.b * shade,
                 color.a * (button->CanReact() ? 1.0f : kDimmedAlpha)};
    }
    // Anything under half a pixel on a side is dropped, which also keeps empty quads away from the
    // raster cache.
    if (color.a <= 0.0f || quad.size.x < 0.5f || quad.size.y < 0.5f)
        return;
    // The raster is made for the size without the animation's shrinking, so a
    // panel that opens with a scale is rasterised once, not at every step.
    const float rasterScale = std::max(1.0f, animatedScale) / std::max(animatedScale, 1e-3f);
    DrawPicture(image.sprite.name, image, quad, rasterScale, color);
}

void Renderer::DrawPicture(const std::string& sprite, const Image& image, const Quad& quad, float rasterScale,
                           Color color)
{
    const Vec2 pixels = quad.size * rasterScale;
    // Tried before asking for the texture, because kept tiles can draw a picture whose texture has
    // been let go, and asking would bring it back.
    if (DrawKeptTiles(sprite, image, quad, pixels, ToSdl(color)))
        return;
    SDL_Texture* texture = sprite.empty() ? nullptr : sprites.Get(sprite, pixels);
    const bool filled = image.fillMethod != FillMethod::None;
    const float amount = filled ? image.FillAmount() : 1.0f;
    if (amount <= 0.0f)
        return;
    if (!sprite.empty() && !texture)
        color = {1.0f, 0.0f, 1.0f, color.a}; // not even a stand-in could be made
    // A full radial fill goes on as an ordinary rectangle, which lets it use tiles.
    if (image.fillMethod == FillMethod::Radial && amount < 1.0f)
        return DrawRadial(texture, quad, amount, color);

    const FillCut cut =
        CutForFill(image.fillMethod, amount, RectOf(quad.centre, quad.size), quad.flipX, quad.flipY);
    const SDL_FRect& dest = cut.dest;
    // No texture means an image without a sprite, drawn as a plain coloured rectangle, or one that
    // failed and was given the magenta above.
    if (!texture)
    {
        Fill(dest, ToSdl(color));
        return;
    }
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    const int sw = SourceSide(tw, cut.u);
    const int sh = SourceSide(th, cut.v);
    // The source starts at the left and ends at the bottom, matching CutForFill. Mirroring needs
    // no change here: the same part is copied, and the flip and the moved destination do the rest.
    const SDL_Rect source{0, th - sh, sw, sh};
    const int flip = (quad.flipX ? SDL_FLIP_HORIZONTAL : 0) | (quad.flipY ? SDL_FLIP_VERTICAL : 0);
    const bool whole = sw == tw && sh == th && flip == SDL_FLIP_NONE && texture != sprites.StandIn();
    if (whole && DrawTiles(sprite, pixels, texture, dest, ToSdl(color)))
        return;
    if (!texture) // let go while its tiles were being made, which then failed
        texture = sprites.Get(sprite, pixels);
    Copy(texture, source, dest, flip, ToSdl(color));
}

bool Renderer::DrawKeptTiles(const std::string& sprite, const Image& image, const Quad& quad, Vec2 pixels,
                             SDL_Color tint)
{
    // Only the software renderer's tiles are pictures of their own; a
    // filtered tile is a part of the picture's texture.
    if (!tiles || tiles->Filtered() || sprite.empty() || quad.flipX || quad.flipY)
        return false;
    // These tests repeat DrawPicture's own decisions, and the two must stay in step: a case
    // accepted here never reaches the fill and radial code there.
    const float amount = image.fillMethod != FillMethod::None ? image.FillAmount() : 1.0f;
    int tw = 0;
    int th = 0;
    // MadeSize supplies the raster's size without the texture, which the lookup of the tiles needs
    // as part of its key.
    if (amount <= 0.0f || (image.fillMethod == FillMethod::Radial && amount < 1.0f) ||
        !sprites.MadeSize(sprite, pixels, tw, th))
        return false;
    const FillCut cut = CutForFill(image.fillMethod, amount, RectOf(quad.centre, quad.size), false, false);
    if (SourceSide(tw, cut.u) != tw || SourceSide(th, cut.v) != th)
        return false;
    const auto* found =
        tiles->FindMade(sprite, tw, th, static_cast<int>(cut.dest.w), static_cast<int>(cut.dest.h));
    if (!found)
        return false;
    DrawTileList(*found, cut.dest, tint);
    // Get is not called on this path, so the sprite cache has to be told of the draw here.
    sprites.DrawnFromTiles(sprite, pixels);
    return true;
}

bool Renderer::DrawTiles(const std::string& sprite, Vec2 pixels, SDL_Texture*& texture, const SDL_FRect& dest,
                         SDL_Color tint)
{
    if (!tiles)
        return false;
    if (tiles->Filtered())
        return DrawFilteredTiles(sprite, texture, dest, tint);
    // Once stretched for its tiles, the texture is not needed while they are
    // drawn.
    const auto letGo = [&]
    {
        if (sprites.LetGoNow(sprite, pixels))
            texture = nullptr;
    };
    const auto* found =
        tiles->Find(sprite, texture, static_cast<int>(dest.w), static_cast<int>(dest.h), letGo);
    if (!found)
        return false;
    DrawTileList(*found, dest, tint);
    return true;
}

void Renderer::DrawTileList(const std::vector<PictureTiles::Tile>& found, const SDL_FRect& dest,
                            SDL_Color tint)
{
    // The picture's area is counted once here; the tiles are passed to Copy as pieces, which
    // leaves this sum alone.
    if (counting)
        counting->wholePixels += Visible(dest);
    // Whole pixels as the software renderer takes them: each number cut
    // towards zero on its own.
    const int x = static_cast<int>(dest.x);
    const int y = static_cast<int>(dest.y);
    for (const PictureTiles::Tile& tile : found)
    {
        // A picture at x 10.9 starts at 10, and its tile at 64 lands on 74. Adding whole offsets
        // to a whole start leaves neither gaps nor overlaps between tiles.
        const SDL_FRect at{static_cast<float>(x + tile.x), static_cast<float>(y + tile.y),
                           static_cast<float>(tile.w), static_cast<float>(tile.h)};
        // Tiles wholly outside the canvas are skipped; one that just touches an edge shows no
        // pixel and is skipped as well.
        if (at.x >= canvasRight || at.y >= canvasBottom || at.x + at.w <= canvasLeft ||
            at.y + at.h <= canvasTop)
            continue;
        // Copying ignores the fading, so a faded opaque tile is blended.
        SDL_SetTextureBlendMode(tile.texture,
                                tile.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        Copy(tile.texture, {0, 0, tile.w, tile.h}, at, SDL_FLIP_NONE, tint, true);
    }
}

bool Renderer::DrawFilteredTiles(const std::string& sprite, SDL_Texture* texture, const SDL_FRect& dest,
                                 SDL_Color tint)
{
    const auto* found = tiles->Find(sprite, texture, static_cast<int>(dest.w), static_cast<int>(dest.h));
    if (!found)
        return false;
    if (counting)
        counting->wholePixels += Visible(dest);
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // Tiles are measured in the texture's pixels, and this turns them into target pixels. A
    // texture 256 wide drawn 128 wide has a factor of 0.5, so a tile from 64 to 128 covers 32 to
    // 64, where its neighbour begins.
    const float sx = dest.w / static_cast<float>(tw);
    const float sy = dest.h / static_cast<float>(th);
    for (const PictureTiles::Tile& tile : *found)
    {
        // Each edge from the picture's own, so that neighbours meet exactly.
        const float left = dest.x + static_cast<float>(tile.x) * sx;
        const float top = dest.y + static_cast<float>(tile.y) * sy;
        const float right = dest.x + static_cast<float>(tile.x + tile.w) * sx;
        const float bottom = dest.y + static_cast<float>(tile.y + tile.h) * sy;
        if (left >= canvasRight || top >= canvasBottom || right <= canvasLeft || bottom <= canvasTop)
            continue;
        // The tiles share one texture, so the mode is set again for each of them: opaque parts are
        // copied and the others blended.
        SDL_SetTextureBlendMode(texture,
                                tile.opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        Copy(texture, {tile.x, tile.y, tile.w, tile.h}, {left, top, right - left, bottom - top},
             SDL_FLIP_NONE, tint, true);
    }
    // The same texture may next be drawn whole, with transparent parts, so it must not keep the
    // copying mode of its last tile.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return true;
}

void Renderer::DrawRadial(SDL_Texture* texture, const Quad& quad, float amount, Color color)
{
    const SDL_FRect rect = RectOf(quad.centre, quad.size);
    const SDL_Color c = ToSdl(color);
    const auto vertex = [&](SDL_FPoint uv)
    {
        const float x = quad.flipX ? 1.0f - uv.x : uv.x;
        const float y = quad.flipY ? 1.0f - uv.y : uv.y;
        // The position is mirrored but the texture coordinate is not, so the picture flips
        // together with its fill: under a horizontal flip the fill runs anticlockwise.
        return SDL_Vertex{{rect.x + x * rect.w, rect.y + y * rect.h}, c, uv};
    };
    const std::vector<SDL_FPoint> outline = RadialOutline(amount);
    std::vector<SDL_Vertex> vertices{vertex({0.5f, 0.5f})};
    for (const SDL_FPoint& uv : outline)
        vertices.push_back(vertex(uv));
    std::vector<int> indices;
    // A fan around vertex 0, the centre. An outline of three points gives the triangles 0 1 2 and
    // 0 2 3; the last point is not joined to the first, which leaves the unfilled part open.
    for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i)
        indices.insert(indices.end(), {0, i, i + 1});
    if (texture)
    {
        // The vertices carry the tint; some back ends would apply the
        // texture's own modulation on top.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    // Without a texture, the geometry blends by the renderer's draw mode, so this matters for
    // plain coloured fills.
    SDL_SetRenderDrawBlendMode(&target, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(&target, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                       static_cast<int>(indices.size()));
    // Counted by its bounding rectangle's share; it is not listed, as a
    // texture copied into a rectangle would not draw it.
    if (counting)
    {
        ++counting->draws;
        counting->blendedPixels += Visible(rect) * amount;
        counting->wholePixels += Visible(rect) * amount;
    }
}

void Renderer::DrawLabel(const Label& label, const Quad& box, float fontScale, float width,
                         float animatedScale, float alpha)
{
    Color color = label.color;
    color.a *= alpha;
    if (label.text.empty() || color.a <= 0.0f || box.size.x < 0.5f || box.size.y < 0.5f)
        return;
    // Rendered at the unanimated size (`width`, the box's) so that an opening
    // panel does not render its texts again at every step of its animation.
    const float scale = std::max(animatedScale, 1e-3f);
    const TextUse use = LabelText(label, fontScale, width);
    // Asked for before the animation's scale comes in, so each step of an animation finds the same
    // cached text and only the copy below changes size.
    const TextCache::Text text = texts.Get(use.text, use.pixels, use.wrap, use.align);
    if (!text.texture)
    {
        if (texts.FontMissing() && sprites.StandIn())
        {
            int side = 0;
            SDL_QueryTexture(sprites.StandIn(), nullptr, nullptr, &side, nullptr);
            Copy(sprites.StandIn(), {0, 0, side, side}, RectOf(box.centre, box.size), SDL_FLIP_NONE,
                 {255, 255, 255, 255});
        }
        return;
    }
    // A word longer than the box is shrunk to fit rather than spill over.
    const float fit = std::min(1.0f, box.size.x / (text.width * scale));
    const Vec2 drawn{text.width * scale * fit, text.height * scale * fit};
    float left = box.centre.x - drawn.x / 2;
    // The alignment moves the whole block within the box, using the width after shrinking.
    // Vertically the text is centred in each case.
    if (label.alignment == TextAlign::Left)
        left = box.centre.x - box.size.x / 2;
    else if (label.alignment == TextAlign::Right)
        left = box.centre.x + box.size.x / 2 - drawn.x;
    const SDL_FRect dest{left, box.centre.y - drawn.y / 2, drawn.x, drawn.y};
    Copy(text.texture, {0, 0, text.width, text.height}, dest, SDL_FLIP_NONE, ToSdl(color));
}

// Works from the letterbox that the latest Draw left behind, so it belongs after Draw, where it
// lies on top of the scene and the canvas clip has been lifted.
void Renderer::DrawOverlay(const std::string& text)
{
    const float pixels = kOverlayFontPixels * letterbox.scale;
    const TextCache::Text rendered = texts.Get(text, pixels, 0, TextAlign::Left);
    if (!rendered.texture)
        return;
    const Vec2 corner = letterbox.CanvasToTarget({kOverlayMargin, kOverlayMargin});
    // Half the margin on each side: at a letterbox scale of 1, the dark backing reaches 4 pixels
    // beyond the text.
    const float pad = kOverlayMargin * letterbox.scale / 2;
    const SDL_FRect backing{corner.x - pad, corner.y - pad, rendered.width + 2 * pad,
                            rendered.height + 2 * pad};
    Fill(backing, {0, 0, 0, 160});
    const SDL_FRect dest{corner.x, corner.y, static_cast<float>(rendered.width),
                         static_cast<float>(rendered.height)};
    Copy(rendered.texture, {0, 0, rendered.width, rendered.height}, dest, SDL_FLIP_NONE,
         {255, 255, 255, 255});
}

void Renderer::Copy(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest, int flip,
                    SDL_Color tint, bool piece)
{
    // Textures are cached and keep their modulation between draws, so both values are set each
    // time; otherwise one object's tint would show on the next.
    SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(texture, tint.a);
    if (flip == SDL_FLIP_NONE)
        SDL_RenderCopyF(&target, texture, &source, &dest);
    else
        SDL_RenderCopyExF(&target, texture, &source, &dest, 0.0, nullptr,
                          static_cast<SDL_RendererFlip>(flip));
    if (!counting)
        return;
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    // Read back from the texture, because the tile code may have switched it to plain copying, and
    // the count keeps the two apart.
    SDL_GetTextureBlendMode(texture, &mode);
    Count(texture, source, dest, flip, tint, mode != SDL_BLENDMODE_NONE, 1.0f, piece);
}

void Renderer::Fill(const SDL_FRect& dest, SDL_Color color)
{
    SDL_SetRenderDrawBlendMode(&target, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(&target, color.r, color.g, color.b, color.a);
    SDL_RenderFillRectF(&target, &dest);
    if (counting)
        Count(nullptr, {}, dest, SDL_FLIP_NONE, color, true, 1.0f, false);
}

double Renderer::Visible(const SDL_FRect& dest) const
{
    // The overlap with the canvas: a rectangle from -10 to 20 on a canvas that starts at 0 counts
    // 20 pixels across. No overlap gives a width or height of zero or less, and so 0.
    const float w = std::min(dest.x + dest.w, canvasRight) - std::max(dest.x, canvasLeft);
    const float h = std::min(dest.y + dest.h, canvasBottom) - std::max(dest.y, canvasTop);
    return w > 0 && h > 0 ? static_cast<double>(w) * h : 0.0;
}

void Renderer::Count(SDL_Texture* texture, const SDL_Rect& source, const SDL_FRect& dest, int flip,
                     SDL_Color color, bool blends, float share, bool piece)
{
    const double pixels = Visible(dest) * share;
    ++counting->draws;
    (blends ? counting->blendedPixels : counting->copiedPixels) += pixels;
    // A piece belongs to a picture whose whole area its caller has already added.
    if (!piece)
        counting->wholePixels += pixels;
    if (!counting->keepBlits)
        return;
    // Keeps the arguments of the draw as plain numbers for listing. The texture is stored as a
    // bare pointer and is not kept alive by the list.
    DrawCount::Blit& blit = counting->blits.emplace_back();
    blit.texture = texture;
    blit.source = {source.x, source.y, source.w, source.h};
    blit.dest = {dest.x, dest.y, dest.w, dest.h};
    blit.flip = flip;
    blit.rgba = {color.r, color.g, color.b, color.a};
    blit.blends = blends;
}

OffscreenCanvas::OffscreenCanvas(Log& l, int width, int height, const std::filesystem::path& assets) : log(l)
{
    surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    // On a failure the later members stay null. Draw then does nothing, PixelAt gives transparent
    // black, and the destructor frees what was made.
    if (!surface)
        return;
    sdlRenderer = SDL_CreateSoftwareRenderer(surface);
    if (!sdlRenderer)
        return;
    renderer = std::make_unique<Renderer>(*sdlRenderer, log, assets);
}

OffscreenCanvas::~OffscreenCanvas()
{
    // Taken down in reverse order: the renderer's textures belong to the SDL renderer, and that
    // one draws into the surface.
    renderer.reset();
    if (sdlRenderer)
        SDL_DestroyRenderer(sdlRenderer);
    if (surface)
        SDL_FreeSurface(surface);
}

void OffscreenCanvas::Draw(const Scene& scene)
{
    if (!renderer)
        return;
    renderer->Draw(scene);
    // The software renderer queues its commands; the pixels are there only
    // once they have run.
    SDL_RenderFlush(sdlRenderer);
}

Color OffscreenCanvas::PixelAt(int x, int y) const
{
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h)
        return {0, 0, 0, 0};
    // Rows are stepped in bytes, because the pitch may be more than four times the width.
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
    // The surface is made as ARGB8888, alpha in the top byte: 0xff8000ff reads as red 128/255,
    // green 0, blue 1 and alpha 1.
    return {((p >> 16) & 0xff) / 255.0f, ((p >> 8) & 0xff) / 255.0f, (p & 0xff) / 255.0f, (p >> 24) / 255.0f};
}

namespace
{

// Writes the pixels as a PNG, making the file's folder first.
bool WritePng(SDL_Surface& pixels, const std::filesystem::path& file, std::string& error)
{
    if (file.has_parent_path())
    {
        std::error_code ignored;
        // A failure here is not reported by itself, since saving into the absent folder fails next
        // and gives the message.
        std::filesystem::create_directories(file.parent_path(), ignored);
    }
    if (IMG_SavePNG(&pixels, file.string().c_str()) != 0)
    {
        error = "could not write " + file.string() + " (" + IMG_GetError() + ")";
        return false;
    }
    return true;
}

} // namespace

bool OffscreenCanvas::SavePng(const std::filesystem::path& file, std::string& error) const
{
    if (!surface)
    {
        error = "there is no offscreen canvas to save";
        return false;
    }
    return WritePng(*surface, file, error);
}

bool SaveTargetPng(SDL_Renderer& target, const std::filesystem::path& file, std::string& error)
{
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(&target, &width, &height);
    // The deleter frees the surface on each way out, the failed read included.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> pixels(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24), SDL_FreeSurface);
    // Reads what has been drawn so far, so it belongs after drawing and before the frame is
    // presented, when SDL no longer promises the contents. The format has no alpha, so the PNG is
    // opaque.
    if (!pixels ||
        SDL_RenderReadPixels(&target, nullptr, SDL_PIXELFORMAT_RGB24, pixels->pixels, pixels->pitch) != 0)
    {
        error = std::string("could not read the screen (") + SDL_GetError() + ")";
        return false;
    }
    return WritePng(*pixels, file, error);
}

bool SaveScreenshot(const Scene& scene, Log& log, const std::filesystem::path& file, std::string& error)
{
    // Kept for the whole run so that every screenshot after the first finds
    // its pictures and texts already made. A program has one log; should
    // another be given, the canvas is made again for it.
    static std::unique_ptr<OffscreenCanvas> canvas;
    // The canvas holds a reference to its log, so one made for another log cannot be reused.
    if (!canvas || &canvas->GetLog() != &log)
        canvas = std::make_unique<OffscreenCanvas>(log);
    // The unusable canvas stays in place after a failure, so later calls with the same log end
    // here as well.
    if (!canvas->Ready())
    {
        error = std::string("could not make an offscreen canvas (") + SDL_GetError() + ")";
        return false;
    }
    canvas->Draw(scene);
    return canvas->SavePng(file, error);
}

} // namespace moonbrew
