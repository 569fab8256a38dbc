#pragma once

#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/PictureCut.h"

struct SDL_Surface;

namespace moonbrew
{

// Pictures cut for filtered tiles (see PictureTiles) on the threads that make
// their rasters, so that the render thread neither cuts them nor reads their
// textures back: a raster's cut is made beside it and taken when it becomes a
// texture. Safe to use from any thread.
class SurfaceCuts
{
public:
    // Cuts `surface`, a raster just made, unless it is too small or too large
    // to be drawn in tiles, or not 32-bit pixels with alpha.
    void Cut(SDL_Surface& surface);
    // The cut made of `surface`, taken; false when none was made of it.
    bool Take(SDL_Surface& surface, PictureCut& cut);
    // The same, but a surface made elsewhere (a draw that did not wait for
    // the threads) is cut now: far cheaper than reading its texture back to
    // cut it later, and it never holds the picture twice.
    bool TakeOrCut(SDL_Surface& surface, PictureCut& cut);

    // Cuts of surfaces never taken (let go before they became textures) are
    // forgotten beyond this many.
    static constexpr size_t kMostKept = 256;

private:
    std::mutex mutex;
    // By surface; each such surface carries this object's address as its
    // user data, which a surface made later at the same address does not.
    std::unordered_map<const SDL_Surface*, PictureCut> cuts;
    std::deque<const SDL_Surface*> order;
};

} // namespace moonbrew
