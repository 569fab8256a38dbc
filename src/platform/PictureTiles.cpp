/*
 * Hands out the cached tiles of a picture, or null while it has none, and builds and frees them.
 * Find looks up an entry by name, texture size and drawn size. An entry without tiles takes a cut
 * left by UseCut if there is one; otherwise, in a later frame, Make lets Stretch render the
 * picture and read it back, and turns the pieces from CutPicture into tiles. The frame counter
 * decides when a cut may happen and how old an entry is, so EndFrame has to run once per frame.
 * Returned lists point into the cache and last until their entry is forgotten.
 */
#include "platform/PictureTiles.h"

#include <SDL.h>

#include "platform/PictureCut.h"

namespace moonbrew
{

namespace
{

// Tiles not drawn for half a minute (at 60 frames a second) are let go.
constexpr long long kForgetTilesAfterFrames = 1800;
// Since the age is tested only at these sweeps, tiles go 1801 to 2100 frames after their last use.
constexpr long long kSweepTilesEveryFrames = 300;
// Tiles keep the picture's own pixel format: a blit from one format to
// another rounds as that pair of formats does.
Uint32 FormatOf(SDL_Texture* texture)
{
    Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    // CutPicture reads whole 32-bit pixels and needs an alpha mask. A failed query leaves the
    // format unknown, which has 0 bits and so is refused here too.
    const bool usable = SDL_BITSPERPIXEL(format) == 32 && SDL_ISPIXELFORMAT_ALPHA(format);
    return usable ? format : static_cast<Uint32>(SDL_PIXELFORMAT_UNKNOWN);
}

// A filtered tile: no texture of its own, its place in the picture's pixels.
PictureTiles::Tile FilteredTile(const PictureCut::Piece& piece)
{
    return {nullptr, piece.area.x, piece.area.y, piece.area.w, piece.area.h, piece.opaque};
}

} // namespace

PictureTiles::PictureTiles(SDL_Renderer& t, bool f) : target(t), filtered(f) {}

PictureTiles::~PictureTiles()
{
    // The tile textures belong to the renderer as well, so it must still exist when this runs.
    for (auto& [key, entry] : entries)
        Free(entry);
}

const std::vector<PictureTiles::Tile>* PictureTiles::Find(const std::string& name, SDL_Texture* texture,
                                                          int width, int height,
                                                          const std::function<void()>& doneWithTexture)
{
    // Widened before multiplying, so huge sizes cannot overflow. Both limits are themselves
    // allowed: 128 x 128 = 16384 is cut, 127 x 129 = 16383 is not.
    const long long area = static_cast<long long>(width) * height;
    if (width <= 0 || height <= 0 || area < kSmallest || area > kLargest)
        return nullptr;
    int tw = 0;
    int th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // Filtered tiles are the same for every drawn size.
    if (filtered)
        width = height = 0;
    auto [found, added] = entries.try_emplace({name, tw, th, width, height});
    Entry& entry = found->second;
    // Kept before it is overwritten: a value equal to `frame` means this size was already asked
    // for in this frame, which must not count as a second frame.
    const long long seen = entry.lastUsed;
    entry.lastUsed = frame;
    if (entry.made)
        return &entry.tiles;
    // A cut given in advance needs no readback, so it skips both the wait for a second frame and
    // the limit of one per frame.
    if (filtered && TakeCut(texture, entry.tiles))
    {
        entry.made = true;
        entry.failed = false;
        return &entry.tiles;
    }
    if (entry.failed)
        return nullptr;
    // Only a size drawn in an earlier frame too is cut (one that an animation
    // passes through is not worth it), and one picture a frame at most.
    if (added || seen == frame || lastMade == frame)
        return nullptr;
    // Set before the attempt, so a failed one uses up the frame's turn too. A size first asked for
    // in frame 10 is cut in frame 11, or in 12 if another picture took 11.
    lastMade = frame;
    Make(entry, texture, filtered ? tw : width, filtered ? th : height, doneWithTexture);
    return entry.made ? &entry.tiles : nullptr;
}

const std::vector<PictureTiles::Tile>* PictureTiles::FindMade(const std::string& name, int textureWidth,
                                                              int textureHeight, int width, int height)
{
    if (filtered)
        width = height = 0;
    const auto found = entries.find({name, textureWidth, textureHeight, width, height});
    if (found == entries.end() || !found->second.made)
        return nullptr;
    // Counts as a draw, so tiles whose texture is gone do not age while they are in use.
    found->second.lastUsed = frame;
    return &found->second.tiles;
}

SDL_Surface* PictureTiles::Stretch(SDL_Texture* texture, int width, int height,
                                   const std::function<void()>& done)
{
    const Uint32 format = FormatOf(texture);
    if (format == SDL_PIXELFORMAT_UNKNOWN)
        return nullptr;
    SDL_Texture* canvas = SDL_CreateTexture(&target, format, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!canvas)
        return nullptr;
    SDL_Surface* pixels = nullptr;
    SDL_Texture* previous = SDL_GetRenderTarget(&target);
    SDL_Rect clip{};
    SDL_RenderGetClipRect(&target, &clip);
    const bool clipped = SDL_RenderIsClipEnabled(&target);
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    // The draw state is saved because a tint or fade set for one draw must not end up in the
    // cached pixels.
    SDL_GetTextureBlendMode(texture, &mode);
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_GetTextureColorMod(texture, &r, &g, &b);
    SDL_GetTextureAlphaMod(texture, &a);

    bool read = false;
    if (SDL_SetRenderTarget(&target, canvas) == 0)
    {
        // The picture's own pixels, stretched as a draw of it stretches them
        // (or copied, at its own size).
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        const SDL_Rect whole{0, 0, width, height};
        // The flush runs the queued copy now, so a failure shows here and the copy is finished
        // before `done` may destroy the texture.
        const bool copied =
            SDL_RenderCopy(&target, texture, nullptr, &whole) == 0 && SDL_RenderFlush(&target) == 0;
        // Restored before `done` is called; after that call the texture must not be touched.
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        // Read back only once the texture may be gone.
        if (copied && done)
            done();
        pixels = copied ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format) : nullptr;
        read = pixels && SDL_RenderReadPixels(&target, nullptr, format, pixels->pixels, pixels->pitch) == 0;
        // Only after the readback, which reads the current target, and before the clip, which is
        // set on the current target.
        SDL_SetRenderTarget(&target, previous);
        SDL_RenderSetClipRect(&target, clipped ? &clip : nullptr);
    }
    SDL_DestroyTexture(canvas);
    if (!read)
    {
        SDL_FreeSurface(pixels);
        return nullptr;
    }
    return pixels;
}

void PictureTiles::UseCut(SDL_Texture* texture, const PictureCut& cut)
{
    if (!filtered || FormatOf(texture) == SDL_PIXELFORMAT_UNKNOWN)
        return;
    // Cuts of textures not drawn for a while are let go: their textures may be gone.
    std::erase_if(given,
                  [&](const auto& item) { return frame - item.second.frame > kForgetTilesAfterFrames; });
    // Replaces any cut left under this address by an earlier texture.
    GivenCut& made = given[texture];
    made = {{}, frame};
    for (const PictureCut::Piece& piece : cut.pieces)
        made.tiles.push_back(FilteredTile(piece));
    SDL_SetTextureUserData(texture, &given);
}

bool PictureTiles::TakeCut(SDL_Texture* texture, std::vector<Tile>& tiles)
{
    const auto found = given.find(texture);
    if (found == given.end())
        return false;
    // An address can be reused after a texture is destroyed. Without the mark the cut belongs to
    // the old texture; it is erased either way, so a cut is taken once at most.
    const bool same = SDL_GetTextureUserData(texture) == &given;
    if (same)
        tiles = std::move(found->second.tiles);
    given.erase(found);
    return same;
}

void PictureTiles::Make(Entry& entry, SDL_Texture* texture, int width, int height,
                        const std::function<void()>& doneWithTexture)
{
    // Holds for the early return below; once there are pixels, the result is set again at the end.
    entry.failed = true;
    SDL_Surface* pixels = Stretch(texture, width, height, doneWithTexture);
    if (!pixels)
        return;
    const auto* data = static_cast<const Uint32*>(pixels->pixels);
    // SDL counts the pitch in bytes, CutPicture in pixels: 800 bytes are 200 pixels.
    const int pitch = pixels->pitch / 4;
    const PictureCut cut =
        CutPicture(data, width, height, pitch, pixels->format->Amask, kTileSide, filtered ? 1 : 0);
    for (const PictureCut::Piece& piece : cut.pieces)
    {
        if (filtered)
        {
            entry.tiles.push_back(FilteredTile(piece));
            continue;
        }
        const PixelRect& r = piece.area;
        // Borrows the piece's pixels without copying, so `pixels` must outlive it, and rows still
        // step by the full pitch. With a pitch of 200 pixels, a piece at x 32, y 64 starts at
        // pixel 64 * 200 + 32 = 12832.
        SDL_Surface* part = SDL_CreateRGBSurfaceWithFormatFrom(
            const_cast<Uint32*>(data + static_cast<long long>(r.y) * pitch + r.x), r.w, r.h, 32,
            pixels->pitch, pixels->format->format);
        SDL_Texture* tile = part ? SDL_CreateTextureFromSurface(&target, part) : nullptr;
        SDL_FreeSurface(part);
        // Stopping leaves fewer tiles than pieces, which the comparison after the loop treats as
        // failure.
        if (!tile)
            break;
        SDL_SetTextureBlendMode(tile, piece.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tile, SDL_ScaleModeNearest);
        entry.tiles.push_back({tile, r.x, r.y, r.w, r.h, piece.opaque});
    }
    SDL_FreeSurface(pixels);
    // A picture that shows nothing has no tiles and is not drawn at all.
    entry.made = entry.tiles.size() == cut.pieces.size();
    entry.failed = !entry.made;
    if (entry.failed)
        Free(entry);
}

void PictureTiles::Free(Entry& entry)
{
    for (const Tile& tile : entry.tiles)
        if (tile.texture)
            SDL_DestroyTexture(tile.texture);
    // Leaves `failed` alone, so an entry freed after a failed cut is not tried again until it is
    // forgotten.
    entry.tiles.clear();
    entry.made = false;
}

void PictureTiles::EndFrame()
{
    ++frame;
    if (frame % kSweepTilesEveryFrames == 0)
        Forget(kForgetTilesAfterFrames);
}

void PictureTiles::ForgetUndrawn()
{
    // With the counter at 42, tiles last used in frame 41 stay and those from frame 40 go.
    Forget(1);
}

int PictureTiles::Pictures() const
{
    // Counts entries, so one picture held at two drawn sizes counts twice.
    int count = 0;
    for (const auto& [key, entry] : entries)
        count += entry.made ? 1 : 0;
    return count;
}

void PictureTiles::Forget(long long unusedFrames)
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        if (frame - it->second.lastUsed <= unusedFrames)
        {
            ++it;
            continue;
        }
        // An Entry does not destroy its textures itself, so they must be freed before it is
        // erased.
        Free(it->second);
        it = entries.erase(it);
    }
}

} // namespace moonbrew
