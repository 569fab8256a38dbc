#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

struct SDL_Surface;

namespace moonbrew
{

// Makes pictures on threads of its own, so that a frame never waits for an
// SVG to be rasterised: the render thread names a raster and how to make it,
// goes on drawing, and takes the finished surface when it needs it (turning
// it into a texture stays on the render thread). Each raster is made once,
// however often it is asked for. A raster that cannot be made (a broken file)
// finishes without a picture; the work goes on with the next.
//
// Waiting work is done in the order it was asked for, except that urgent work
// (what is about to be shown) goes before the rest. Finished surfaces are kept
// until they are taken or forgotten, up to a number of bytes; a surface that
// finishes beyond that is let go (the disk cache still has it). While the
// surfaces waiting to be taken hold `aheadBytes` or more, no thread starts on
// more work: a worker that reads rasters faster than they become textures
// would otherwise hold a whole scene's pixels twice over, as surfaces and as
// textures.
class RasterWorker
{
public:
    using Make = std::function<SDL_Surface*()>;

    // `threads` threads, at least one.
    explicit RasterWorker(int threads, long long keptBytes = 256ll << 20, long long aheadBytes = 256ll << 20);
    // Waiting work is dropped; the threads finish the raster each is making and
    // are joined; finished surfaces are freed.
    ~RasterWorker();
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    // Asks for raster `id`, made by `make`; nothing if it is already asked for
    // (urgent work that waits is moved to the front).
    void Add(const std::string& id, Make make, bool urgent);
    // The finished surface of `id`, handed over to the caller, or null: the
    // raster is not finished yet, could not be made, or was never asked for.
    // Either way the worker forgets `id`: a caller that gets null makes the
    // picture itself, and a surface still being made is let go when it ends.
    SDL_Surface* Take(const std::string& id);
    // Whether `id` is asked for and not yet finished.
    bool Pending(const std::string& id) const;
    // Whether `id` is asked for and its surface not yet taken: waiting, being
    // made, or finished with a surface.
    bool Holds(const std::string& id) const;
    // Called on the worker's threads with each surface made, before it is
    // handed over; none when empty.
    void AfterMaking(std::function<void(SDL_Surface&)> hook);
    // The ids finished since the last call, in the order they finished, with a
    // surface still waiting to be taken.
    std::vector<std::string> TakeFinished();

private:
    enum class State
    {
        Waiting,
        Making,
        Finished,
        Abandoned // taken while being made: freed when done
    };
    struct Entry
    {
        State state = State::Waiting;
        Make make;
        SDL_Surface* surface = nullptr;
    };

    void Work();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> waiting;
    std::unordered_map<std::string, Entry> entries;
    std::vector<std::string> finished;
    std::function<void(SDL_Surface&)> afterMaking;
    const long long keptBytes;
    const long long aheadBytes;
    long long heldBytes = 0;
    bool stopping = false;
    std::vector<std::thread> threads;
};

} // namespace moonbrew
