#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Math.h"
#include "platform/SceneArt.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace moonbrew
{

class Log;
class RasterWorker;

// The pictures of the sprites, made for the target they are drawn on. A
// sprite is the file <art>/<name>.svg, or <name>.png.
//
// An SVG is rasterised at the size it is drawn, rounded up to a step of a few
// percent, and that raster is reused for every size from a little above it
// down to half of it. A sprite that grows past its raster gets a new, larger
// one, which replaces the smaller rasters it makes redundant; so an animation
// that scales a sprite every frame rasterises it only while it reaches sizes
// it has not had before. A PNG is loaded once at its own size.
//
// With a disk cache, each raster is also kept in a file named after the SVG's
// content and the raster's size, and read back from there when it is needed
// again, in this run or a later one, instead of being rasterised again. The
// cache also lists the rasters in the order a run first needed them; the next
// run makes those of its first half minute ahead of time, one a frame, so that
// a scene's art is ready before the scene is first shown.
//
// With a worker, the rasters a scene is going to need can be asked for before
// they are drawn (Prepare): the worker reads or rasterises them on threads of
// its own, and each frame's end turns a few finished ones into textures, so
// that the draw finds them made. A draw never waits for the worker: a raster
// it has not finished is made by the draw itself, as without a worker.
//
// A missing or broken file is logged once and drawn as a magenta and black
// checker, never a crash.
class SpriteCache
{
public:
    SpriteCache(SDL_Renderer& target, Log& log, std::filesystem::path artFolder);
    ~SpriteCache();
    SpriteCache(const SpriteCache&) = delete;
    SpriteCache& operator=(const SpriteCache&) = delete;

    // The texture to draw sprite `name` over `pixels` (target pixels); never
    // null: the stand-in when the file cannot be had.
    SDL_Texture* Get(const std::string& name, Vec2 pixels);
    SDL_Texture* StandIn() const { return standIn; }
    // How many SVG rasters and PNG loads have been made so far.
    int Loads() const { return loads; }
    // Called once per frame: forgets pictures that have not been drawn for a while.
    void EndFrame();
    // Where rasters are kept between runs (made when needed); none when empty.
    void SetDiskCache(std::filesystem::path folder);
    // Rasters asked for by Prepare are made by `worker` from now on; it
    // outlives this cache.
    void UseWorker(RasterWorker& worker);
    // Asks `worker`, before there is a cache to draw with, for the raster of
    // sprite `name` (an SVG in `artFolder`) over `pixels`, urgently; a cache
    // using that worker finds it made.
    static void PrepareBeforeDrawing(RasterWorker& worker, const std::filesystem::path& artFolder,
                                     const std::filesystem::path& diskCache, const std::string& name,
                                     Vec2 pixels);
    // Asks the worker for the raster that drawing sprite `name` over `pixels`
    // would use, unless it is made already; `urgent` puts it before the
    // rasters asked for without. Nothing without a worker.
    void Prepare(const std::string& name, Vec2 pixels, bool urgent);
    // Whether that raster is still being made ahead, or made and not yet a
    // texture.
    bool Preparing(const std::string& name, Vec2 pixels);
    // Asks the worker to make that raster into the disk cache only, for a
    // scene that may be shown later: nothing is held for it once it is
    // written, and nothing is done when the cache has it already. Nothing
    // without a worker or a disk cache.
    void PrepareOnDisk(const std::string& name, Vec2 pixels);
    // A new scene has started: every texture is let go that is neither one of
    // `uses` (the new scene's art) nor drawn in the last frame. What the new
    // scene draws of the rest later is made again then, from the disk cache.
    void KeepOnly(const std::vector<ArtUse>& uses);
    // How many textures of pictures are held now (the stand-in not counted).
    int Textures() const;
    // The pixel size of the raster made already that drawing sprite `name`
    // over `pixels` would use; false when there is none (or it is a PNG).
    bool MadeSize(const std::string& name, Vec2 pixels, int& width, int& height);
    // That raster was drawn from its tiles, without its texture. Drawn so
    // for a while, and not needed whole, it lets go of the texture; Get makes
    // it again when a draw needs it.
    void DrawnFromTiles(const std::string& name, Vec2 pixels);
    // Lets go of that raster's texture now, unless a draw needs it whole;
    // true when it did.
    bool LetGoNow(const std::string& name, Vec2 pixels);

    // Called with each picture's texture and the pixels it is made from, as
    // it is made.
    std::function<void(SDL_Texture*, SDL_Surface&)> uploaded;

    // The raster side chosen for a needed side: rounded up to 1/16 of its
    // power of two, so steps are 3 to 6 percent.
    static float RoundUpToStep(float pixels);

private:
    struct Raster
    {
        SDL_Texture* texture = nullptr;
        float longSide = 0.0f; // pixels along the picture's longer side
        long long lastUsed = 0;
        std::string id; // its name in the disk cache; empty for a PNG
        // The last frames a draw needed the texture itself, and one drew the
        // picture from its tiles instead; made again after it was let go,
        // the texture is kept.
        long long wholeUsed = 0;
        long long tiledUsed = -1;
        bool keepTexture = false;
    };
    struct Source
    {
        bool broken = false;
        bool svg = false;
        std::string bytes; // the SVG file, read once
        std::string key;   // names its rasters in the disk cache: a hash of the bytes
        Vec2 natural;      // the SVG's own size
        std::vector<Raster> rasters;
    };

    Source& Find(const std::string& name);
    // The raster side drawing `source` over `pixels` needs, and the raster
    // already made that serves it, if any.
    static float NeededSide(const Source& source, Vec2 pixels, float maxSide);
    Raster* Serving(Source& source, float needed);
    // The raster made already that drawing the SVG picture `name` over
    // `pixels` would use; null when there is none (or it is not an SVG's).
    Raster* MadeServing(const std::string& name, Vec2 pixels);
    // The raster's size in pixels, and its name: the disk cache's file name.
    struct RasterSize
    {
        int width = 0;
        int height = 0;
    };
    static RasterSize RasterPixels(const Source& source, float longSide);
    static std::string RasterId(const Source& source, RasterSize size);
    static RasterSize PreparedSize(const Source& source, Vec2 pixels, float maxSide);
    static void Ask(RasterWorker& worker, const Source& source, RasterSize size,
                    const std::filesystem::path& diskCache, bool urgent);
    // Which raster Prepare would ask for; empty when none is needed.
    std::string PreparedId(const std::string& name, Vec2 pixels);
    void TakeFromWorker();
    // Whether raster `id` is a texture already, drawn or made ahead.
    bool Made(const std::string& id) const;
    void LetGoOfTiledTextures();
    void Load(const std::string& name, Source& source);
    void Broken(const std::string& name, Source& source, const std::string& why);
    SDL_Texture* FromSvg(const std::string& name, Source& source, float longSide);
    SDL_Texture* Upload(SDL_Surface* surface);
    void DestroyTexture(SDL_Texture* texture);
    std::filesystem::path CachedRaster(const Source& source, int width, int height) const;
    void MakeStandIn();
    void MakeOneAhead();

    SDL_Renderer& target;
    Log& log;
    const std::filesystem::path artFolder;
    std::filesystem::path diskCache;
    // Rasters listed in the cache's order file, and those made ahead of time
    // from it, by file name, until they are asked for.
    std::vector<std::string> listed;
    size_t nextAhead = 0;
    size_t aheadCount = 0; // the first of `listed` are the ones to make ahead
    std::unordered_map<std::string, Raster> ahead;
    // Finished by the worker, to be turned into textures at a frame's end.
    std::deque<std::string> finished;
    std::unordered_map<std::string, Source> sources;
    SDL_Texture* standIn = nullptr;
    static constexpr float kLargestSide = 4096.0f;
    float maxSide = kLargestSide;
    long long frame = 0;
    int loads = 0;
    RasterWorker* worker = nullptr;
};

} // namespace moonbrew
