/*
 * Turns named pictures from the art folder into textures fit for the size they are drawn at. Get
 * finds the picture's source, picks a raster that serves the size, or has FromSvg make one from
 * what was prepared ahead, from the worker, from the disk cache or from the SVG itself. The
 * worker's jobs handle only surfaces and files, while textures are made and destroyed by the
 * cache's own methods. EndFrame closes each frame: it advances the frame counter that the ages are
 * measured by, makes textures of finished rasters and lets go of old ones. A picture that fails is
 * marked broken and drawn as a checker.
 */
#include "platform/SpriteCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "platform/Log.h"
#include "platform/RasterWorker.h"

namespace moonbrew
{

namespace
{

// A raster serves every drawn size from 3 % above it down to half of it.
constexpr float kLargestUpscale = 1.03f;
constexpr float kLargestDownscale = 2.0f;
// Pictures not drawn for half a minute (at 60 frames a second) are let go.
constexpr long long kForgetAfterFrames = 1800;
// Ages are looked at only this often, so a picture goes between 1801 and 2100 frames after its
// last use.
constexpr long long kSweepEveryFrames = 300;
constexpr int kStandInCells = 8;
// The order file lists a raster with the frame it was first needed in; those
// a run needs in its first half minute are made ahead in the next.
constexpr const char* kOrderFile = "order.txt";
constexpr long long kAheadWithinFrames = 1800;
// Rasters the worker finished are made textures at a frame's end until this
// much of the frame has gone to it (at least one a frame).
constexpr Uint64 kUploadMicrosecondsPerFrame = 4000;
// A raster drawn from its tiles alone for this many frames lets go of its
// texture.
constexpr long long kWholeUnusedFrames = 1;
// Names the worker's rasters that go to the disk cache only.
constexpr const char* kOnDiskOnly = "disk:";

// A length in an SVG's root tag: a bare number or pixels; anything else
// (percentages, physical units) is not a size we can use.
std::optional<float> Length(std::string_view text)
{
    // strtof needs a terminated string, which a view into the tag does not give. "48px" gives 48;
    // "100%", "2em" and "0" give nothing.
    const std::string value(text);
    char* end = nullptr;
    const float number = std::strtof(value.c_str(), &end);
    const std::string_view unit(end);
    // Written as not greater than zero, so that a NaN is refused as well.
    if (end == value.c_str() || !(unit.empty() || unit == "px") || !(number > 0.0f))
        return std::nullopt;
    return number;
}

// The value of attribute `name` in `tag`, if there is one.
std::optional<std::string_view> Attribute(std::string_view tag, std::string_view name)
{
    for (size_t at = tag.find(name); at != std::string_view::npos; at = tag.find(name, at + 1))
    {
        // The space before the name keeps "width" from matching inside "stroke-width", and the '='
        // looked for after it keeps a longer name that merely starts the same from matching. Each
        // miss moves on to the next place the name occurs.
        const bool wholeName = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
        size_t i = at + name.size();
        while (i < tag.size() && tag[i] == ' ')
            ++i;
        if (!wholeName || i + 1 >= tag.size() || tag[i] != '=')
            continue;
        ++i;
        while (i < tag.size() && tag[i] == ' ')
            ++i;
        const char quote = tag[i];
        if (quote != '"' && quote != '\'')
            continue;
        const size_t close = tag.find(quote, i + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        return tag.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

// The size an SVG declares in its root tag: width and height, or the
// viewBox. Zero when it declares neither.
Vec2 DeclaredSize(std::string_view svg)
{
    // Without a start, the second search begins at npos and finds nothing either, so both results
    // can be tested together.
    const size_t start = svg.find("<svg");
    const size_t end = svg.find('>', start);
    if (start == std::string_view::npos || end == std::string_view::npos)
        return {};
    const std::string_view tag = svg.substr(start, end - start);
    const auto width = Attribute(tag, "width");
    const auto height = Attribute(tag, "height");
    // Both must be usable lengths; one alone is dropped in favour of the viewBox. A tag with
    // width="100%" height="100%" viewBox="0 0 64 32" gives 64 by 32.
    if (width && height)
    {
        const auto w = Length(*width);
        const auto h = Length(*height);
        if (w && h)
            return {*w, *h};
    }
    if (const auto box = Attribute(tag, "viewBox"))
    {
        std::string numbers(*box);
        // The four numbers may be parted by commas, spaces or both; the stream skips spaces only.
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream in(numbers);
        float x = 0, y = 0, w = 0, h = 0;
        if (in >> x >> y >> w >> h && w > 0 && h > 0)
            return {w, h};
    }
    return {};
}

// SDL_image leaves the source open; it is closed here.
SDL_Surface* RasteriseSvg(const std::string& bytes, int width, int height)
{
    // SDL reads straight from the string's memory without copying it, so the bytes must stay put
    // until the source is closed. The surface returned is the caller's to free.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!source)
        return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(source, width, height);
    SDL_RWclose(source);
    return surface;
}

// A raster file: a short header, then the pixels row by row, 4 bytes each.
constexpr char kRasterMagic[8] = {'M', 'B', 'R', 'A', 'S', 'T', '1', '\n'};
// Written and read as raw memory, 20 bytes in the machine's own byte order. A change to this
// layout or to the pixels after it needs a new kRasterMagic, so that files already on disk are
// refused and made again.
struct RasterHeader
{
    char magic[8];
    Uint32 width;
    Uint32 height;
    Uint32 format;
};

// 64-bit FNV-1a: the same on every build and every run.
std::string ContentKey(std::string_view bytes)
{
    // The key names the rasters on disk, so an edited SVG gets new names and its old rasters are
    // no longer found.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : bytes)
    {
        // Where char is signed, a byte above 127 would otherwise spread ones over the high bits
        // and give another key than where it is unsigned.
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A missing, foreign, cut-off or wrongly sized file gives null, and ReadOrRasterise then makes the
// raster from the SVG. The size must match because the pixels are read straight into a surface of
// that size.
SDL_Surface* ReadRaster(const std::filesystem::path& file, int width, int height)
{
    std::ifstream in(file, std::ios::binary);
    RasterHeader header{};
    if (!in.read(reinterpret_cast<char*>(&header), sizeof header) ||
        !std::equal(std::begin(kRasterMagic), std::end(kRasterMagic), header.magic) ||
        header.width != static_cast<Uint32>(width) || header.height != static_cast<Uint32>(height) ||
        SDL_BYTESPERPIXEL(header.format) != 4)
        return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, header.format);
    if (!surface)
        return nullptr;
    const std::streamsize row = static_cast<std::streamsize>(width) * 4;
    // Rows without padding come in one read.
    const bool packed = surface->pitch == row;
    for (int y = 0; y < (packed ? 1 : height); ++y)
        if (!in.read(static_cast<char*>(surface->pixels) + y * surface->pitch, packed ? row * height : row))
        {
            SDL_FreeSurface(surface);
            return nullptr;
        }
    return surface;
}

// Written to a file of its own and renamed into place, so that a reader never
// sees half a raster; a failure only means it is rasterised again next time.
void WriteRaster(const std::filesystem::path& file, const SDL_Surface& surface)
{
    // The reader counts on 4 bytes a pixel, so a surface of another format is not kept.
    if (SDL_BYTESPERPIXEL(surface.format->format) != 4)
        return;
    // A folder that cannot be made shows as a failed write below.
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::filesystem::path part = file;
    // The worker's threads and the render thread may write the same raster.
    part += ".part" + std::to_string(SDL_GetTicks64()) + "-" +
            std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
    {
        // The block closes the stream, and so flushes it, before the rename; Windows does not
        // rename a file that is open for writing.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        RasterHeader header{};
        std::copy(std::begin(kRasterMagic), std::end(kRasterMagic), header.magic);
        header.width = static_cast<Uint32>(surface.w);
        header.height = static_cast<Uint32>(surface.h);
        header.format = surface.format->format;
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        // Written row by row because the surface may pad its rows, while the file has none: a row
        // is width times 4 bytes, a step in memory is the pitch.
        for (int y = 0; y < surface.h; ++y)
            out.write(static_cast<const char*>(surface.pixels) + y * surface.pitch,
                      static_cast<std::streamsize>(surface.w) * 4);
        if (!out)
        {
            out.close();
            std::filesystem::remove(part, error);
            return;
        }
    }
    // The rename replaces a raster that another thread put there meanwhile, which has the same
    // name and so the same picture and size.
    std::filesystem::rename(part, file, error);
    if (error)
        std::filesystem::remove(part, error);
}

// The raster from the disk cache when it is there, else rasterised (and then
// kept there); null when the SVG cannot be rasterised. Safe on any thread.
SDL_Surface* ReadOrRasterise(const std::string& bytes, int width, int height,
                             const std::filesystem::path& cached)
{
    // An empty path means there is no disk cache: nothing is read and nothing is written.
    SDL_Surface* surface = cached.empty() ? nullptr : ReadRaster(cached, width, height);
    if (surface)
        return surface;
    surface = RasteriseSvg(bytes, width, height);
    if (surface && !cached.empty())
        WriteRaster(cached, *surface);
    return surface;
}

// An empty file gives an empty string, not nullopt, so Load reports an empty SVG as bad instead of
// turning to the PNG.
std::optional<std::string> ReadFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

SpriteCache::SpriteCache(SDL_Renderer& t, Log& l, std::filesystem::path art)
    : target(t), log(l), artFolder(std::move(art))
{
    IMG_Init(IMG_INIT_PNG);
    SDL_RendererInfo info;
    // The limit is only ever lowered. A renderer that cannot be asked, or that gives 0 for a side,
    // leaves maxSide as it was.
    if (SDL_GetRendererInfo(&target, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
        maxSide =
            std::min(maxSide, static_cast<float>(std::min(info.max_texture_width, info.max_texture_height)));
    MakeStandIn();
}

// The cache must go before the renderer does, because SDL destroys a renderer's textures along
// with it and they would be destroyed a second time here.
SpriteCache::~SpriteCache()
{
    for (auto& [file, raster] : ahead)
        DestroyTexture(raster.texture);
    for (auto& [name, source] : sources)
        for (Raster& raster : source.rasters)
            DestroyTexture(raster.texture);
    if (standIn)
        SDL_DestroyTexture(standIn);
}

// Sizes are rounded so that a picture slowly growing on screen does not need a raster for every
// size. Up to 16 it is the next whole pixel; above, each doubling has sixteen steps. For 101 the
// step is 64 / 16 = 4, and 25.25 steps round up to 26, giving 104. The 1e-4 keeps a size already
// on a step from being pushed to the next by float error.
float SpriteCache::RoundUpToStep(float pixels)
{
    if (pixels <= 16.0f)
        return std::ceil(std::max(pixels, 1.0f));
    const float step = std::exp2(std::floor(std::log2(pixels))) / 16.0f;
    return std::ceil(pixels / step - 1e-4f) * step;
}

SDL_Texture* SpriteCache::Get(const std::string& name, Vec2 pixels)
{
    Source& source = Find(name);
    if (source.broken)
        return standIn;
    if (!source.svg)
    {
        // A PNG has a single raster whatever the size asked for, and Find has loaded it again if
        // it was let go, so there is one at the front.
        source.rasters.front().lastUsed = frame;
        return source.rasters.front().texture;
    }
    const float needed = NeededSide(source, pixels, maxSide);
    if (Raster* best = Serving(source, needed))
    {
        best->lastUsed = frame;
        best->wholeUsed = frame;
        if (!best->texture)
        {
            // Let go while it was drawn from its tiles; needed whole again,
            // it is kept from now on.
            best->texture = FromSvg(name, source, best->longSide);
            best->keepTexture = true;
            if (!best->texture)
                return standIn;
        }
        return best->texture;
    }
    // Rounding up can pass the limit, so the limit is applied once more.
    const float side = std::min(RoundUpToStep(needed), maxSide);
    SDL_Texture* texture = FromSvg(name, source, side);
    if (!texture)
        return standIn;
    const std::string id = RasterId(source, RasterPixels(source, side));
    // A smaller raster within half of the new one would only ever be picked
    // for sizes the new one serves nearly as well.
    std::erase_if(source.rasters,
                  [&](const Raster& r)
                  {
                      // With a new side of 104, rasters above 52 and below 104 go, while one of
                      // exactly 52 stays for the small sizes.
                      const bool redundant = r.longSide < side && r.longSide * kLargestDownscale > side;
                      if (redundant)
                          DestroyTexture(r.texture);
                      return redundant;
                  });
    source.rasters.push_back({texture, side, frame, id, frame});
    return texture;
}

float SpriteCache::NeededSide(const Source& source, Vec2 pixels, float maxSide)
{
    // The raster keeps the picture's proportions and must cover the drawn
    // rectangle in both directions.
    const float cover = std::max(pixels.x / source.natural.x, pixels.y / source.natural.y);
    const float longest = std::max(source.natural.x, source.natural.y);
    return std::clamp(cover * longest, 1.0f, maxSide);
}

// For a needed side of 100, long sides from about 97.1 to 200 serve, and the largest of them wins,
// as shrinking keeps more detail than stretching. The pointer holds only until the source's
// rasters change.
SpriteCache::Raster* SpriteCache::Serving(Source& source, float needed)
{
    Raster* best = nullptr;
    for (Raster& r : source.rasters)
        if (r.longSide * kLargestUpscale >= needed && r.longSide <= needed * kLargestDownscale &&
            (!best || r.longSide > best->longSide))
            best = &r;
    return best;
}

SpriteCache::RasterSize SpriteCache::RasterPixels(const Source& source, float longSide)
{
    // A 200 by 100 picture with a long side of 104 becomes 104 by 52. The 1e-3 stops float error
    // from adding a pixel, and the lower bound of 1 keeps a very thin picture from losing a side.
    const float scale = longSide / std::max(source.natural.x, source.natural.y);
    return {std::max(1, static_cast<int>(std::ceil(source.natural.x * scale - 1e-3f))),
            std::max(1, static_cast<int>(std::ceil(source.natural.y * scale - 1e-3f)))};
}

// One name serves the disk file, the worker's job and the ahead list. MakeOneAhead reads the size
// back from the last '-' and the last 'x', so nothing added after the size may contain either.
std::string SpriteCache::RasterId(const Source& source, RasterSize size)
{
    return source.key + "-" + std::to_string(size.width) + "x" + std::to_string(size.height) + ".raster";
}

SpriteCache::Source& SpriteCache::Find(const std::string& name)
{
    auto found = sources.find(name);
    if (found != sources.end())
    {
        Source& source = found->second;
        // A PNG that was let go is loaded again.
        if (!source.broken && !source.svg && source.rasters.empty())
            Load(name, source);
        return source;
    }
    // The entry is made before loading, so a picture that fails is remembered as broken: it is
    // logged once and not read again.
    Source& source = sources[name];
    Load(name, source);
    return source;
}

void SpriteCache::Load(const std::string& name, Source& source)
{
    const std::filesystem::path svg = artFolder / (name + ".svg");
    const std::filesystem::path png = artFolder / (name + ".png");
    // The SVG wins when both files exist. It is only read here and rasterised when a size is asked
    // for, whereas a PNG becomes a texture at once.
    if (auto bytes = ReadFile(svg))
    {
        source.svg = true;
        source.bytes = std::move(*bytes);
        source.key = ContentKey(source.bytes);
        source.natural = DeclaredSize(source.bytes);
        if (source.natural.x > 0 && source.natural.y > 0)
            return;
        if (source.bytes.find("<svg") == std::string::npos)
            return Broken(name, source, svg.string() + " is not an SVG picture");
        // No declared size: rasterise once at its own size to learn it.
        SDL_Surface* surface = RasteriseSvg(source.bytes, 0, 0);
        if (!surface)
            return Broken(name, source, svg.string() + " could not be read (" + IMG_GetError() + ")");
        // The learnt size gives the proportions for later rasters; this surface itself is too
        // arbitrary in size to keep.
        source.natural = {static_cast<float>(surface->w), static_cast<float>(surface->h)};
        SDL_FreeSurface(surface);
        return;
    }
    if (!std::filesystem::exists(png))
        return Broken(name, source, "there is no " + svg.string() + " nor " + png.filename().string());
    SDL_Surface* surface = IMG_Load(png.string().c_str());
    if (!surface)
        return Broken(name, source, png.string() + " could not be read (" + IMG_GetError() + ")");
    SDL_Texture* texture = Upload(surface);
    if (!texture)
        return Broken(name, source, png.string() + " could not be made a texture (" + SDL_GetError() + ")");
    // The zero side and empty id mark a raster without sizes of its own; it takes no part in
    // Serving and is not on disk.
    source.rasters.push_back({texture, 0.0f, frame, {}});
}

void SpriteCache::Broken(const std::string& name, Source& source, const std::string& why)
{
    // The mark is not taken back, so the SVG's bytes have no further use.
    source.broken = true;
    source.bytes.clear();
    log.Error("sprite '" + name + "': " + why + "; drawing a checker in its place");
}

// Looks in the cheapest place first: a texture made ahead, then the worker's surface, then the
// disk, and last the SVG itself. On failure it returns null with the source marked broken.
SDL_Texture* SpriteCache::FromSvg(const std::string& name, Source& source, float longSide)
{
    const RasterSize size = RasterPixels(source, longSide);
    const std::string file = RasterId(source, size);
    const std::filesystem::path cached = CachedRaster(source, size.width, size.height);
    // Each raster is listed once, with the frame of its first need; names read by SetDiskCache
    // count as listed, so later runs do not add them again.
    if (!cached.empty() && std::find(listed.begin(), listed.end(), file) == listed.end())
    {
        listed.push_back(file);
        std::ofstream(diskCache / kOrderFile, std::ios::app) << frame << ' ' << file << '\n';
    }
    if (auto made = ahead.find(file); made != ahead.end())
    {
        // Ownership passes to the caller, so the entry goes without its texture being destroyed.
        SDL_Texture* texture = made->second.texture;
        ahead.erase(made);
        return texture;
    }
    SDL_Surface* surface = worker ? worker->Take(file) : nullptr;
    if (!surface)
        surface = ReadOrRasterise(source.bytes, size.width, size.height, cached);
    if (!surface)
    {
        Broken(name, source,
               (artFolder / (name + ".svg")).string() + " could not be read (" + IMG_GetError() + ")");
        return nullptr;
    }
    SDL_Texture* texture = Upload(surface);
    if (!texture)
        Broken(name, source, "its picture could not be made a texture (" + std::string(SDL_GetError()) + ")");
    return texture;
}

// The empty path tells ReadOrRasterise to work without the disk.
std::filesystem::path SpriteCache::CachedRaster(const Source& source, int width, int height) const
{
    if (diskCache.empty())
        return {};
    return diskCache / RasterId(source, {width, height});
}

void SpriteCache::DestroyTexture(SDL_Texture* texture)
{
    // A raster drawn from its tiles may have let go of its texture.
    if (!texture)
        return;
    SDL_DestroyTexture(texture);
}

// Takes over the surface and frees it whether or not the texture was made.
SDL_Texture* SpriteCache::Upload(SDL_Surface* surface)
{
    SDL_Texture* texture = SDL_CreateTextureFromSurface(&target, surface);
    // The callback gets the surface's pixels, so it must run before the surface is freed.
    if (texture && uploaded)
        uploaded(texture, *surface);
    SDL_FreeSurface(surface);
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    ++loads;
    return texture;
}

void SpriteCache::MakeStandIn()
{
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, kStandInCells, kStandInCells, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    auto* pixels = static_cast<Uint32*>(surface->pixels);
    // The pitch counts bytes and the pixels are 4 bytes each, so this is the step between rows in
    // pixels.
    const int stride = surface->pitch / 4;
    // One pixel a cell, magenta where x + y is even and black where it is odd. Nearest scaling
    // keeps the cells sharp at any drawn size.
    for (int y = 0; y < kStandInCells; ++y)
        for (int x = 0; x < kStandInCells; ++x)
            pixels[y * stride + x] = (x + y) % 2 == 0 ? 0xffff00ffu : 0xff000000u;
    standIn = SDL_CreateTextureFromSurface(&target, surface);
    SDL_FreeSurface(surface);
    if (standIn)
        SDL_SetTextureScaleMode(standIn, SDL_ScaleModeNearest);
}

void SpriteCache::SetDiskCache(std::filesystem::path folder)
{
    diskCache = std::move(folder);
    listed.clear();
    // MakeOneAhead starts over with the new folder's list.
    nextAhead = 0;
    if (diskCache.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(diskCache, error);
    std::ifstream in(diskCache / kOrderFile);
    long long firstNeeded = 0;
    std::string file;
    while (in >> firstNeeded >> file)
        if (std::find(listed.begin(), listed.end(), file) == listed.end())
            listed.push_back(file);
    // Only the first half minute's are made ahead; the rest stay listed so
    // that they are not listed again.
    aheadCount = 0;
    // The first pass ended with the fail bit set, under which seekg does nothing.
    in.clear();
    in.seekg(0);
    std::vector<std::string> early;
    while (in >> firstNeeded >> file)
        if (firstNeeded <= kAheadWithinFrames && std::find(early.begin(), early.end(), file) == early.end())
            early.push_back(file);
    aheadCount = early.size();
    // Moves the early names to the front in their order, so that the first aheadCount entries are
    // those to make ahead. With A at frame 3, B at 5000 and C at 40 the list becomes A, C, B and
    // the count 2. Names that FromSvg appends later stay outside that range.
    std::stable_partition(listed.begin(), listed.end(),
                          [&](const std::string& f)
                          { return std::find(early.begin(), early.end(), f) != early.end(); });
}

void SpriteCache::UseWorker(RasterWorker& w)
{
    // Only a pointer is kept, so the worker must live as long as the cache uses it.
    worker = &w;
}

// Must round and limit just as Get does: a raster prepared under any other size would have an id
// that the draw does not look for.
SpriteCache::RasterSize SpriteCache::PreparedSize(const Source& source, Vec2 pixels, float maxSide)
{
    return RasterPixels(source, std::min(RoundUpToStep(NeededSide(source, pixels, maxSide)), maxSide));
}

void SpriteCache::Ask(RasterWorker& worker, const Source& source, RasterSize size,
                      const std::filesystem::path& diskCache, bool urgent)
{
    const std::string id = RasterId(source, size);
    // The job carries its own copies of the bytes, size and path, so it touches nothing of the
    // cache while it runs on another thread. An empty folder is passed on as it is, since joining
    // the id to it would name a file in the working directory.
    worker.Add(
        id,
        [bytes = source.bytes, size, cached = diskCache.empty() ? diskCache : diskCache / id]
        { return ReadOrRasterise(bytes, size.width, size.height, cached); },
        urgent);
}

void SpriteCache::PrepareBeforeDrawing(RasterWorker& worker, const std::filesystem::path& artFolder,
                                       const std::filesystem::path& diskCache, const std::string& name,
                                       Vec2 pixels)
{
    auto bytes = ReadFile(artFolder / (name + ".svg"));
    // A PNG has no sizes to prepare and is left alone. The negated test also refuses a NaN size.
    if (!bytes || !(pixels.x >= 0.5f && pixels.y >= 0.5f))
        return;
    Source source;
    source.bytes = std::move(*bytes);
    source.key = ContentKey(source.bytes);
    source.natural = DeclaredSize(source.bytes);
    // A picture without a declared size is left to the draw, which learns it.
    if (source.natural.x > 0 && source.natural.y > 0)
        Ask(worker, source, PreparedSize(source, pixels, kLargestSide), diskCache, true);
}

// Empty when there is nothing to prepare: no worker, a size under half a pixel, a broken picture,
// a PNG, or a raster that serves already. Find may read the picture's file during this call.
std::string SpriteCache::PreparedId(const std::string& name, Vec2 pixels)
{
    if (!worker || !(pixels.x >= 0.5f && pixels.y >= 0.5f))
        return {};
    Source& source = Find(name);
    if (source.broken || !source.svg || Serving(source, NeededSide(source, pixels, maxSide)))
        return {};
    return RasterId(source, PreparedSize(source, pixels, maxSide));
}

void SpriteCache::Prepare(const std::string& name, Vec2 pixels, bool urgent)
{
    const std::string id = PreparedId(name, pixels);
    // An id that is not empty means Find has entered the name, so at() finds it.
    if (!id.empty() && !ahead.count(id))
        Ask(*worker, sources.at(name), PreparedSize(sources.at(name), pixels, maxSide), diskCache, urgent);
}

bool SpriteCache::Preparing(const std::string& name, Vec2 pixels)
{
    const std::string id = PreparedId(name, pixels);
    // Finished ids wait in a queue until TakeFromWorker has time for them, and count as still
    // being prepared. Once the texture is in the ahead list the answer is false, as a draw can
    // have it at once.
    return !id.empty() &&
           (worker->Holds(id) || std::find(finished.begin(), finished.end(), id) != finished.end());
}

// Unlike PreparedId this does not load a picture that is not known yet. The raster it returns may
// have let go of its texture.
SpriteCache::Raster* SpriteCache::MadeServing(const std::string& name, Vec2 pixels)
{
    const auto found = sources.find(name);
    if (found == sources.end() || found->second.broken || !found->second.svg)
        return nullptr;
    return Serving(found->second, NeededSide(found->second, pixels, maxSide));
}

bool SpriteCache::MadeSize(const std::string& name, Vec2 pixels, int& width, int& height)
{
    const Raster* serving = MadeServing(name, pixels);
    // On false, width and height are left as they were.
    if (!serving)
        return false;
    const RasterSize size = RasterPixels(sources.at(name), serving->longSide);
    width = size.width;
    height = size.height;
    return true;
}

bool SpriteCache::LetGoNow(const std::string& name, Vec2 pixels)
{
    Raster* serving = MadeServing(name, pixels);
    // A texture that Get had to make a second time is marked to be kept, which stops it from being
    // let go and remade in turns.
    if (!serving || !serving->texture || serving->keepTexture)
        return false;
    DestroyTexture(serving->texture);
    // The raster stays in the list without a texture, so MadeSize still answers for it and Get can
    // make it again.
    serving->texture = nullptr;
    return true;
}

void SpriteCache::DrawnFromTiles(const std::string& name, Vec2 pixels)
{
    // Call this only for a name and size that MadeSize has just answered true for, as the raster
    // is used without a test for null.
    Raster* serving = MadeServing(name, pixels);
    serving->lastUsed = frame;
    serving->tiledUsed = frame;
}

void SpriteCache::LetGoOfTiledTextures()
{
    for (auto& [name, source] : sources)
        for (Raster& r : source.rasters)
            if (r.texture && !r.keepTexture && r.tiledUsed == frame &&
                frame - r.wholeUsed >= kWholeUnusedFrames)
            {
                DestroyTexture(r.texture);
                r.texture = nullptr;
            }
}

// A raster whose texture was let go still counts as made.
bool SpriteCache::Made(const std::string& id) const
{
    if (ahead.count(id))
        return true;
    for (const auto& [name, source] : sources)
        for (const Raster& raster : source.rasters)
            if (raster.id == id)
                return true;
    return false;
}

void SpriteCache::PrepareOnDisk(const std::string& name, Vec2 pixels)
{
    if (diskCache.empty())
        return;
    const std::string id = PreparedId(name, pixels);
    std::error_code error;
    // A job already held under the plain id is enough, since it either leaves the raster on disk
    // or reads it from there.
    if (id.empty() || Made(id) || worker->Holds(id) || std::filesystem::exists(diskCache / id, error))
        return;
    const Source& source = sources.at(name);
    const RasterSize size = PreparedSize(source, pixels, maxSide);
    // Its own name in the worker, so that the surface is never handed over;
    // asked for again to be shown, the raster is read from the disk.
    worker->Add(
        kOnDiskOnly + id,
        [bytes = source.bytes, size, cached = diskCache / id]() -> SDL_Surface*
        {
            // The call is made for the file it writes. SDL_FreeSurface accepts null, so a picture
            // that cannot be rasterised needs no test.
            SDL_FreeSurface(ReadOrRasterise(bytes, size.width, size.height, cached));
            return nullptr;
        },
        false);
}

void SpriteCache::KeepOnly(const std::vector<ArtUse>& uses)
{
    std::vector<std::string> kept;
    for (const ArtUse& use : uses)
        if (const std::string id = PreparedId(use.sprite, use.pixels); !id.empty())
            kept.push_back(id);
    // What a use would draw with is kept too, made already or not.
    for (const ArtUse& use : uses)
        if (const Raster* serving = MadeServing(use.sprite, use.pixels))
            kept.push_back(serving->id);
    const auto unused = [&](const std::string& id, long long lastUsed)
    {
        // What was drawn in this frame or the one before stays even if no use names it: in frame
        // 500, a raster last used in 499 stays and one from 498 goes unless kept.
        return frame - lastUsed > 1 && std::find(kept.begin(), kept.end(), id) == kept.end();
    };
    std::erase_if(ahead,
                  [&](const auto& entry)
                  {
                      const bool gone = unused(entry.first, entry.second.lastUsed);
                      if (gone)
                          DestroyTexture(entry.second.texture);
                      return gone;
                  });
    for (auto& [name, source] : sources)
        if (source.svg)
            std::erase_if(source.rasters,
                          [&](const Raster& r)
                          {
                              const bool gone = unused(r.id, r.lastUsed);
                              if (gone)
                                  DestroyTexture(r.texture);
                              return gone;
                          });
}

int SpriteCache::Textures() const
{
    int count = static_cast<int>(ahead.size());
    for (const auto& [name, source] : sources)
        count += static_cast<int>(std::count_if(source.rasters.begin(), source.rasters.end(),
                                                [](const Raster& r) { return r.texture; }));
    return count;
}

void SpriteCache::TakeFromWorker()
{
    if (!worker)
        return;
    for (std::string& id : worker->TakeFinished())
        finished.push_back(std::move(id));
    const Uint64 start = SDL_GetPerformanceCounter();
    // Turns the time into counter ticks, multiplying first so that nothing is lost to the
    // division: a counter of 10 MHz gives 40000. Ids left over when the time is up stay queued for
    // the next frame.
    const Uint64 budget = SDL_GetPerformanceFrequency() * kUploadMicrosecondsPerFrame / 1000000;
    while (!finished.empty() && SDL_GetPerformanceCounter() - start <= budget)
    {
        const std::string id = std::move(finished.front());
        finished.pop_front();
        SDL_Surface* surface = worker->Take(id);
        // An id can come without a surface, for instance when its job failed.
        if (!surface)
            continue;
        // A raster the draw made itself meanwhile is not held twice.
        if (ahead.count(id) || Made(id))
        {
            SDL_FreeSurface(surface);
            continue;
        }
        if (SDL_Texture* texture = Upload(surface))
            ahead[id] = {texture, 0.0f, frame, id};
    }
}

// Without a worker, one texture is made in each call, so the cost is spread over the frames. With
// a worker, the files are only queued here, and the loop runs through the whole list in one call.
void SpriteCache::MakeOneAhead()
{
    while (nextAhead < aheadCount)
    {
        // The index moves on before any test, so a name is tried once, even if its file turns out
        // to be missing or bad.
        const std::string& file = listed[nextAhead++];
        if (ahead.count(file) || Made(file) || (worker && worker->Holds(file)))
            continue;
        const auto size = file.rfind('-');
        const auto by = file.rfind('x');
        if (size == std::string::npos || by == std::string::npos || by < size)
            continue;
        // atoi stops at the first character that is not a digit, so a name ending in
        // "-104x52.raster" gives 104 and 52.
        const int width = std::atoi(file.c_str() + size + 1);
        const int height = std::atoi(file.c_str() + by + 1);
        // With a worker, the file is read there, and made a texture with
        // the worker's other rasters.
        if (worker)
        {
            worker->Add(
                file, [path = diskCache / file, width, height] { return ReadRaster(path, width, height); },
                false);
            continue;
        }
        SDL_Surface* surface = ReadRaster(diskCache / file, width, height);
        // A file that cannot be read does not use up this frame's turn.
        if (!surface)
            continue;
        if (SDL_Texture* texture = Upload(surface))
            ahead[file] = {texture, 0.0f, frame, file};
        return;
    }
}

// Meant to run once a frame, after the drawing. The tiled textures are judged before the counter
// moves on, because they are compared with the frame just drawn; textures made after it carry the
// new frame's number.
void SpriteCache::EndFrame()
{
    LetGoOfTiledTextures();
    ++frame;
    TakeFromWorker();
    MakeOneAhead();
    if (frame % kSweepEveryFrames != 0)
        return;
    std::erase_if(ahead,
                  [&](const auto& entry)
                  {
                      // A raster last used in frame 100 is 1700 frames old at the sweep in 1800
                      // and stays; at the next, in 2100, it is 2000 old and goes.
                      const bool stale = frame - entry.second.lastUsed > kForgetAfterFrames;
                      if (stale)
                          DestroyTexture(entry.second.texture);
                      return stale;
                  });
    // The sources themselves stay, so an SVG can be rasterised again from its bytes, and Find
    // loads a PNG anew when it is next asked for.
    for (auto& [name, source] : sources)
        std::erase_if(source.rasters,
                      [&](const Raster& r)
                      {
                          const bool stale = frame - r.lastUsed > kForgetAfterFrames;
                          if (stale)
                              DestroyTexture(r.texture);
                          return stale;
                      });
}

} // namespace moonbrew
