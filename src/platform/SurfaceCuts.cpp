/*
 * Keeps tile cuts of rasters, keyed by surface address, until they are wanted. Cut stores a result
 * and marks the surface; Take checks that mark, moves the cut out and forgets it. One mutex guards
 * the map and the queue, which hold the same addresses.
 */
#include "platform/SurfaceCuts.h"

#include <SDL.h>

#include <algorithm>

#include "platform/PictureTiles.h"

namespace moonbrew
{

void SurfaceCuts::Cut(SDL_Surface& surface)
{
    const long long area = static_cast<long long>(surface.w) * surface.h;
    if (area < PictureTiles::kSmallest || area > PictureTiles::kLargest ||
        surface.format->BitsPerPixel != 32 || surface.format->Amask == 0 || SDL_MUSTLOCK(&surface))
        return;
    // The margin of a pixel that filtered tiles need.
    PictureCut cut = CutPicture(static_cast<const Uint32*>(surface.pixels), surface.w, surface.h,
                                surface.pitch / 4, surface.format->Amask, PictureTiles::kTileSide, 1);
    // Cutting is done before locking, so threads can cut different surfaces at once.
    const std::lock_guard lock(mutex);
    while (order.size() >= kMostKept)
    {
        cuts.erase(order.front());
        order.pop_front();
    }
    surface.userdata = this;
    // Replacing a cut left under a reused address keeps its old place, so no address is queued
    // twice.
    if (cuts.insert_or_assign(&surface, std::move(cut)).second)
        order.push_back(&surface);
}

bool SurfaceCuts::Take(SDL_Surface& surface, PictureCut& cut)
{
    const std::lock_guard lock(mutex);
    const auto found = cuts.find(&surface);
    if (found == cuts.end())
        return false;
    const bool same = surface.userdata == this;
    if (same)
    {
        cut = std::move(found->second);
        surface.userdata = nullptr;
    }
    cuts.erase(found);
    std::erase(order, &surface);
    return same;
}

bool SurfaceCuts::TakeOrCut(SDL_Surface& surface, PictureCut& cut)
{
    if (Take(surface, cut))
        return true;
    Cut(surface);
    return Take(surface, cut);
}

} // namespace moonbrew
