/*
 * Splits a picture into rectangles that are opaque throughout and rectangles that need blending,
 * leaving out tiles with nothing to show. CutPicture walks a grid of tiles and surveys the alpha
 * of each tile together with a margin around it. Opaque tiles merge into runs along a row, and
 * runs into taller pieces down the rows, while each blended tile shrinks towards its visible
 * pixels. Pieces stay within their own tiles, so they never overlap, and the opaque ones come
 * first in the result.
 */
#include "platform/PictureCut.h"

#include <algorithm>

namespace moonbrew
{

namespace
{

// What the pixels of one area hold: the box around its visible pixels
// (empty when none is) and whether every pixel is opaque.
struct Survey
{
    PixelRect visible;
    bool opaque = true;
};

Survey SurveyArea(const std::uint32_t* pixels, int pitch, std::uint32_t alphaMask, const PixelRect& area)
{
    // The box starts inside out, so the first visible pixel sets all four sides, and right stays
    // below left when there is none.
    int left = area.x + area.w;
    int right = area.x - 1;
    int top = area.y + area.h;
    int bottom = area.y - 1;
    bool opaque = true;
    for (int y = area.y; y < area.y + area.h; ++y)
    {
        // The pitch counts pixels, not bytes; the product is widened so that a large picture
        // cannot overflow an int.
        const std::uint32_t* row = pixels + static_cast<long long>(y) * pitch;
        for (int x = area.x; x < area.x + area.w; ++x)
        {
            const std::uint32_t alpha = row[x] & alphaMask;
            opaque = opaque && alpha == alphaMask;
            if (alpha == 0)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left)
        return {{}, false};
    return {{left, top, right - left + 1, bottom - top + 1}, opaque};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w);
    const int bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top)
        return {};
    return {left, top, right - left, bottom - top};
}

PixelRect Grow(const PixelRect& r, int by)
{
    return {r.x - by, r.y - by, r.w + 2 * by, r.h + 2 * by};
}

// Opaque runs of one row of tiles that continue a run of the row above with
// the same columns are joined to it.
void JoinRows(std::vector<PictureCut::Piece>& opaque, std::vector<PictureCut::Piece>& row)
{
    for (PictureCut::Piece& run : row)
    {
        // Only a run ending exactly where this one starts can grow, so a gap of one row begins a
        // new piece.
        const auto above = std::find_if(opaque.begin(), opaque.end(),
                                        [&](const PictureCut::Piece& p) {
                                            return p.area.x == run.area.x && p.area.w == run.area.w &&
                                                   p.area.y + p.area.h == run.area.y;
                                        });
        if (above != opaque.end())
            above->area.h += run.area.h;
        else
            opaque.push_back(run);
    }
    row.clear();
}

} // namespace

long long PictureCut::BlendedArea() const
{
    long long area = 0;
    for (const Piece& p : pieces)
        area += p.opaque ? 0 : p.area.Area();
    return area;
}

long long PictureCut::OpaqueArea() const
{
    long long area = 0;
    for (const Piece& p : pieces)
        area += p.opaque ? p.area.Area() : 0;
    return area;
}

PictureCut CutPicture(const std::uint32_t* pixels, int width, int height, int pitch, std::uint32_t alphaMask,
                      int tile, int margin)
{
    PictureCut cut;
    const PixelRect whole{0, 0, width, height};
    if (whole.Empty() || tile <= 0)
        return cut;
    cut.visible = SurveyArea(pixels, pitch, alphaMask, whole).visible;
    if (cut.visible.Empty())
        return cut;
    std::vector<PictureCut::Piece> opaque;
    std::vector<PictureCut::Piece> blended;
    std::vector<PictureCut::Piece> row;
    for (int y = 0; y < height; y += tile)
    {
        for (int x = 0; x < width; x += tile)
        {
            const PixelRect area = Intersect({x, y, tile, tile}, whole);
            // What a filtered draw of this tile reads.
            const PixelRect read = Intersect(Grow(area, margin), whole);
            // One translucent pixel within the margin makes the tile blended, even if its own
            // pixels are all opaque.
            const Survey survey = SurveyArea(pixels, pitch, alphaMask, read);
            if (survey.visible.Empty())
                continue;
            if (survey.opaque)
            {
                // A skipped or blended tile leaves a gap that ends the run. With tiles of 16, a
                // fully opaque picture 40 wide gives one run of 16 + 16 + 8.
                if (!row.empty() && row.back().area.x + row.back().area.w == area.x)
                    row.back().area.w += area.w;
                else
                    row.push_back({area, true});
                continue;
            }
            // Visible pixels may lie only in the margin. For a tile at x 16 with margin 1, a lone
            // pixel at x 15 grows to 14..16 and leaves the column at 16.
            blended.push_back({Intersect(Grow(survey.visible, margin), area), false});
        }
        JoinRows(opaque, row);
    }
    cut.pieces = std::move(opaque);
    cut.pieces.insert(cut.pieces.end(), blended.begin(), blended.end());
    return cut;
}

} // namespace moonbrew
