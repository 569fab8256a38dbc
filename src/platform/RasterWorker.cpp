/*
 * Runs queued raster jobs on threads and hands each finished surface to one caller. Add puts an
 * entry in a map and its id in a queue; Work takes ids from the front, calls the make function
 * without the lock and stores the result; Take moves the surface out and erases the entry. One
 * mutex guards the map, the queue, the finished list and the byte count, and an entry's state, not
 * its place in the queue, decides whether the work still stands.
 */
#include "platform/RasterWorker.h"

#include <SDL.h>

#include <algorithm>

namespace moonbrew
{

namespace
{

// Pitch is the bytes in one row, so 100 rows at a pitch of 400 count as 40000. A null surface
// counts as 0, which lets a failed raster go through the same sums as a good one.
long long Bytes(const SDL_Surface* surface)
{
    return surface ? static_cast<long long>(surface->pitch) * surface->h : 0;
}

} // namespace

RasterWorker::RasterWorker(int count, long long kept, long long ahead) : keptBytes(kept), aheadBytes(ahead)
{
    for (int i = 0; i < std::max(1, count); ++i)
        threads.emplace_back([this] { Work(); });
}

RasterWorker::~RasterWorker()
{
    {
        const std::lock_guard lock(mutex);
        stopping = true;
    }
    // The flag was set under the lock, so a thread about to sleep cannot miss it. The threads must
    // be joined before the surfaces are freed, since one may still be storing its result.
    wake.notify_all();
    for (std::thread& thread : threads)
        thread.join();
    for (auto& [id, entry] : entries)
        SDL_FreeSurface(entry.surface);
}

void RasterWorker::Add(const std::string& id, Make make, bool urgent)
{
    {
        const std::lock_guard lock(mutex);
        if (const auto known = entries.find(id); known != entries.end())
        {
            if (urgent && known->second.state == State::Waiting)
            {
                // Erasing first also clears an older place the id may have kept from a request
                // that was taken while waiting.
                std::erase(waiting, id);
                waiting.push_front(id);
            }
            return;
        }
        entries[id].make = std::move(make);
        if (urgent)
            waiting.push_front(id);
        else
            waiting.push_back(id);
    }
    wake.notify_one();
}

SDL_Surface* RasterWorker::Take(const std::string& id)
{
    std::unique_lock lock(mutex);
    const auto found = entries.find(id);
    if (found == entries.end())
        return nullptr;
    Entry& entry = found->second;
    switch (entry.state)
    {
    // The entry has to stay, because Work looks it up again after making, finds this mark and
    // frees the surface itself.
    case State::Making:
        entry.state = State::Abandoned;
        return nullptr;
    case State::Abandoned:
        return nullptr;
    case State::Waiting:
        // Its place in the queue is skipped when a thread reaches it.
        entries.erase(found);
        return nullptr;
    case State::Finished:
        break;
    }
    SDL_Surface* surface = entry.surface;
    heldBytes -= Bytes(surface);
    entries.erase(found);
    lock.unlock();
    // Threads held back by the surfaces waiting may go on.
    wake.notify_all();
    return surface;
}

bool RasterWorker::Pending(const std::string& id) const
{
    const std::lock_guard lock(mutex);
    const auto found = entries.find(id);
    return found != entries.end() &&
           (found->second.state == State::Waiting || found->second.state == State::Making);
}

bool RasterWorker::Holds(const std::string& id) const
{
    const std::lock_guard lock(mutex);
    const auto found = entries.find(id);
    return found != entries.end() && found->second.state != State::Abandoned &&
           (found->second.state != State::Finished || found->second.surface);
}

void RasterWorker::AfterMaking(std::function<void(SDL_Surface&)> hook)
{
    const std::lock_guard lock(mutex);
    afterMaking = std::move(hook);
}

std::vector<std::string> RasterWorker::TakeFinished()
{
    const std::lock_guard lock(mutex);
    std::vector<std::string> ids;
    ids.swap(finished);
    std::erase_if(ids,
                  [&](const std::string& id)
                  {
                      const auto found = entries.find(id);
                      return found == entries.end() || found->second.state != State::Finished ||
                             !found->second.surface;
                  });
    return ids;
}

void RasterWorker::Work()
{
    std::unique_lock lock(mutex);
    while (true)
    {
        wake.wait(lock, [this] { return stopping || (!waiting.empty() && heldBytes < aheadBytes); });
        if (stopping)
            return;
        const std::string id = waiting.front();
        waiting.pop_front();
        const auto found = entries.find(id);
        // An id taken and then asked for again can stand in the queue twice: the first place does
        // the work, and the later one is skipped here because the state has moved on.
        if (found == entries.end() || found->second.state != State::Waiting)
            continue; // taken before its turn came
        found->second.state = State::Making;
        const Make make = std::move(found->second.make);
        // Copied while the lock is held, as AfterMaking may replace the hook while this thread
        // runs it.
        const auto after = afterMaking;
        lock.unlock();
        SDL_Surface* surface = make();
        if (surface && after)
            after(*surface);
        lock.lock();
        // Entries of other ids may have come and gone meanwhile; this one
        // stays until its state is no longer Making.
        Entry& entry = entries[id];
        if (entry.state == State::Abandoned)
        {
            SDL_FreeSurface(surface);
            entries.erase(id);
            continue;
        }
        // With 250 MB held and a limit of 256 MB, a surface of 10 MB is freed and the entry
        // finishes with null.
        if (heldBytes + Bytes(surface) > keptBytes)
        {
            SDL_FreeSurface(surface);
            surface = nullptr;
        }
        entry.state = State::Finished;
        entry.surface = surface;
        heldBytes += Bytes(surface);
        if (surface)
            finished.push_back(id);
    }
}

} // namespace moonbrew
