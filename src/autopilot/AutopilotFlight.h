#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/Math.h"

namespace moonbrew
{

class Image;

// The autopilot's picture of the flight: the way ahead read off the screen,
// and a small simulation of the witch that tries taps against it. Used by
// Autopilot.cpp only.
namespace pilot
{

inline constexpr float kColumn = 0.05f; // the way ahead is cut into vertical strips this wide
inline constexpr int kMaxParts = 8;

// A range of heights; empty until something is added.
struct Span
{
    float lo = 1e6f;
    float hi = -1e6f;

    bool Empty() const { return lo > hi; }
    bool Contains(float y) const { return y >= lo && y <= hi; }
    void Add(float y)
    {
        lo = std::min(lo, y);
        hi = std::max(hi, y);
    }
    void Add(Span s)
    {
        if (s.Empty())
            return;
        Add(s.lo);
        Add(s.hi);
    }
};

// The witch's collider outline cut into strips, relative to her centre.
struct Outline
{
    int first = 0; // index of the leftmost strip: it starts at x = first * kColumn
    std::vector<Span> strips;
    std::vector<float> partTops; // each part's top: each meets the ceiling on its own
    float top = -1e6f;           // the highest of them
    float left = 0.0f;
    float right = 0.0f;
};
Outline WitchOutline();
// Whether any part of her reaches into the misty ceiling at height y.
bool HeldByCeiling(const Outline& witch, float y);

// What the pilot looks at on the screen.
struct Scenery
{
    float witchX = 0.0f;
    std::vector<const Image*> trees;
    std::vector<const Image*> berries;
};

// Where a berry can be met: for each strip of the witch's centre from
// `first`, the centre heights at which she touches it (worked out over the
// middle strip and where a tried flight is at a physics step; empty
// elsewhere).
struct BerryZone
{
    int first = 0;
    std::vector<Span> heights;
    float worth = 0.0f; // its energy: positive for a good berry, negative for a poisonous one
};

// The way ahead, in strips of the witch's centre x from x0: the lowest and
// highest safe centre heights (only where a tried flight with the survey's
// plan is at a physics step: elsewhere they are left at -1e6 and 1e6), and
// the berries.
struct Sight
{
    float x0 = 0.0f;
    float witchX = 0.0f;
    std::vector<float> low;
    std::vector<float> high;
    std::vector<BerryZone> berries;
    float openLow = -1e6f; // the safe heights where no tree stands: above the brambles, below the ceiling
    float openHigh = 1e6f;

    int Strip(float x) const;
};

// How the pilot reckons: the frame length, the world's speed, the energy
// left, and how far ahead it looks (seconds).
struct Plan
{
    float frame = 1.0f / 60.0f;
    float speed = 0.0f;
    float energy = 1.0f;
    float lookAhead = 1.4f;
};

// Room kept from one choice to the next: the way ahead, the tried flights'
// clock and habits. Once it has grown to the flight's needs a choice makes no
// heap calls.
class Workspace
{
public:
    Workspace();
    ~Workspace();
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// A tree or berry that reaches into the look-ahead: the picture it shows (a
// tree's shape, a berry's id, 0 once eaten) and where it stands.
struct Sighting
{
    const Image* image = nullptr;
    int picture = 0;
    float x = 0.0f;
};
// Lists the trees and berries that reach into the look-ahead.
void Sightings(const Scenery& scenery, const Outline& witch, const Plan& plan, std::vector<Sighting>& out);
// Whether `now` shows something `before` did not: a tree or berry come into
// the look-ahead, moved anywhere but on with the world, or with a new picture.
bool SeesNew(const std::vector<Sighting>& before, const std::vector<Sighting>& now);

// Reads the trees and berries on the screen into the way ahead (kept in the
// workspace until the next survey), for choices with the same plan.
const Sight& Survey(const Scenery& scenery, const Outline& witch, const Plan& plan, Workspace& room);

// The witch in a tried flight: height, speed, the physics clock, and her
// contact with the ceiling, which holds taps back while she touches it.
struct Flight
{
    float y = 0.0f;
    float v = 0.0f;
    float accumulator = 0.0f;
    float gravityScale = 1.0f;
    bool held = false;
    bool lift = false;                    // a read tap waiting for the next physics step
    std::array<bool, kMaxParts> over{};   // part above the ceiling's edge after the last step
    std::array<bool, kMaxParts> inside{}; // part in contact (the physics reports it one step late)
    int touching = 0;                     // parts over the edge or in contact
};
// Her flight state at height y, touching the ceiling if she reaches it.
Flight FlightAt(const Outline& witch, float y, float v, float accumulator, bool lift);

// The best flight found when tapping in the coming frame, and when not: a
// crash scores about -1000 (less the later it comes), a clean flight about
// zero, plus what the berries on the way are worth.
struct Choices
{
    float tap;
    float wait;
};
Choices TryChoices(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                   Workspace& room);
// Whether tapping in the coming frame leads to a better flight than not.
bool TapIsBetter(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                 Workspace& room);

// The flight the pilot chose, frame by frame from the coming one: whether it
// presses in each frame and her height after each frame's physics steps. As
// the physics is deterministic, the route holds for as long as the world shows
// nothing new and she keeps to these heights.
struct Route
{
    std::vector<bool> presses;
    std::vector<float> heights;
    // How many frames may be flown by the route alone: to where the flight
    // beyond them, in open air, stays clean for a whole look-ahead (so that a
    // fresh choice would see no more than the route did).
    size_t frames = 0;
};
// Chooses as TapIsBetter does and writes down the chosen flight.
bool ChooseRoute(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                 Workspace& room, Route& route);

} // namespace pilot
} // namespace moonbrew
