#pragma once

#include <cstdint>
#include <vector>

namespace moonbrew
{

// A rectangle of whole pixels.
struct PixelRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool Empty() const { return w <= 0 || h <= 0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(w) * h; }
    bool operator==(const PixelRect&) const = default;
};

// How a picture divides for drawing: the rectangle around what it shows, and
// pieces that cover every pixel that is not fully transparent, each either
// opaque (it may be copied without blending) or not (it must be blended).
// What shows nothing lies in no piece and need not be drawn.
struct PictureCut
{
    struct Piece
    {
        PixelRect area;
        bool opaque = false;
        bool operator==(const Piece&) const = default;
    };

    PixelRect visible; // empty when every pixel is transparent
    std::vector<Piece> pieces;

    long long BlendedArea() const;
    long long OpaqueArea() const;
};

// Cuts 32-bit pixels (`pitch` pixels a row; the alpha in the bits of
// `alphaMask`) in tiles of `tile` pixels square. A tile with nothing visible
// is left out; an opaque tile is an opaque piece, and opaque tiles side by
// side, or rows of them one above another, join into one piece; any other
// tile is a blended piece trimmed to what it shows. `margin` is how far a
// filtered draw reads beyond a pixel: a tile counts as empty or opaque only if
// its pixels within that margin are too, and a trimmed piece keeps that
// margin around what it shows.
PictureCut CutPicture(const std::uint32_t* pixels, int width, int height, int pitch, std::uint32_t alphaMask,
                      int tile, int margin = 0);

} // namespace moonbrew
