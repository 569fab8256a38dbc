#include "autopilot/AutopilotFlight.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "content/JourneyLayout.h"
#include "platform/Clock.h"
#include "platform/SceneObject.h"
#include "platform/Ui.h"

namespace moonbrew::pilot
{

using namespace layout;

namespace
{

constexpr float kStep = Clock::kPhysicsStep;
constexpr float kBig = 1e6f;
constexpr float kScreenLeft = -8.89f;
constexpr float kScreenRight = 8.89f;
// Room kept from what hurts: the outlines and the pilot's clock are close,
// not exact.
constexpr float kTreeMargin = 0.12f;
constexpr float kGroundMargin = 0.15f;
constexpr float kPoisonMargin = 0.1f;
constexpr float kBerryReach = 0.05f; // how far into a berry she must fly to be sure to eat it
// Flying closer than this to a tree or the brambles costs a little, so that
// she keeps to the middle of the way when she can.
constexpr float kComfort = 0.35f;
constexpr float kCrowdingCost = 4.0f; // per unit too close, per second
constexpr float kCeilingCost = 0.2f;  // each time the ceiling takes hold of her
constexpr float kCrash = -1000.0f;
constexpr float kSkyKick = 3.0f; // the misty ceiling's push down, an impulse
constexpr float kNever = -1000.0f;
constexpr int kRouteFrames = 60; // how far past the look-ahead a chosen route is flown

// What each berry picture is worth, as a player soon learns (+5 .. +50, -25 .. -45).
constexpr std::array<float, 10> kBerryValue = {0, 5, 10, 15, 50, 50, 20, 25, 45, 35};

int FloorIndex(float x)
{
    return static_cast<int>(std::floor(x / kColumn));
}

// The heights a convex polygon covers between two vertical lines.
Span SlabOf(const std::vector<Vec2>& polygon, float xa, float xb)
{
    Span s;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % n];
        if (p.x >= xa && p.x <= xb)
            s.Add(p.y);
        for (const float x : {xa, xb})
            if ((p.x - x) * (q.x - x) < 0.0f)
                s.Add(p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x));
    }
    return s;
}

// What SlabOf finds in each strip of the world from strip `from` to `to`
// (strip c lies between w0 + c * kColumn and the next strip's start): each
// edge is cut only at the strips' sides it crosses, and each cut serves both
// strips that meet there.
void SlabsOf(const std::vector<Vec2>& polygon, float w0, int from, int to, std::vector<Span>& slabs)
{
    slabs.assign(static_cast<size_t>(std::max(to - from + 1, 0)), Span{});
    if (from > to)
        return;
    const auto side = [w0](int c)
    {
        return w0 + c * kColumn;
    };
    const auto add = [&](int c, float y)
    {
        if (c >= from && c <= to)
            slabs[static_cast<size_t>(c - from)].Add(y);
    };
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Vec2 p = polygon[i];
        const Vec2 q = polygon[(i + 1) % n];
        // The strips whose sides could hold p, or be crossed by the edge, with
        // some to spare for rounding: the tests below decide.
        const int at = FloorIndex(p.x - w0);
        for (int c = at - 2; c <= at + 1; ++c)
            if (p.x >= side(c) && p.x <= side(c + 1))
                add(c, p.y);
        const int first = std::max(from, FloorIndex(std::min(p.x, q.x) - w0) - 2);
        const int last = std::min(to + 1, FloorIndex(std::max(p.x, q.x) - w0) + 2);
        for (int c = first; c <= last; ++c)
        {
            const float x = side(c);
            if ((p.x - x) * (q.x - x) < 0.0f)
            {
                const float y = p.y + (q.y - p.y) * (x - p.x) / (q.x - p.x);
                add(c - 1, y);
                add(c, y);
            }
        }
    }
}

bool OnScreen(float centreX, float halfWidth)
{
    return centreX - halfWidth < kScreenRight && centreX + halfWidth > kScreenLeft;
}

int BerryOfSprite(std::string_view sprite)
{
    constexpr std::string_view prefix = "berry_";
    if (sprite.size() != prefix.size() + 1 || sprite.substr(0, prefix.size()) != prefix)
        return 0;
    const int id = sprite.back() - '0';
    return id >= 1 && id <= 9 ? id : 0;
}

// The trees on the screen as the floor and the ceiling of the way, strip by
// strip of the world from w0.
void MarkTrees(const Scenery& scenery, float w0, std::vector<float>& floor, std::vector<float>& ceiling,
               std::vector<Vec2>& part, std::vector<Span>& slabs)
{
    static const std::array<std::vector<std::vector<Vec2>>, 3> shapes = {TreeParts(0), TreeParts(1),
                                                                         TreeParts(2)};
    const int count = static_cast<int>(floor.size());
    for (const Image* image : scenery.trees)
    {
        const int tree = TreeOfSprite(image->sprite.name);
        const SceneObject& o = image->Object();
        const Vec3 at = o.WorldPosition();
        if (tree < 0 || !o.ActiveInTree() || !OnScreen(at.x, kTreeSlotSize.x / 2))
            continue;
        const bool hanging = kTrees[static_cast<size_t>(tree)].hanging;
        for (const std::vector<Vec2>& local : shapes[static_cast<size_t>(tree)])
        {
            part.clear();
            float left = kBig, right = -kBig;
            for (const Vec2 p : local)
            {
                part.push_back({p.x + at.x, p.y + at.y});
                left = std::min(left, part.back().x);
                right = std::max(right, part.back().x);
            }
            const int from = std::max(0, FloorIndex(left - w0));
            const int to = std::min(count - 1, FloorIndex(right - w0));
            SlabsOf(part, w0, from, to, slabs);
            for (int c = from; c <= to; ++c)
            {
                const Span s = slabs[static_cast<size_t>(c - from)];
                if (s.Empty())
                    continue;
                const size_t i = static_cast<size_t>(c);
                if (hanging)
                    ceiling[i] = std::min(ceiling[i], s.lo - kTreeMargin);
                else
                    floor[i] = std::max(floor[i], s.hi + kTreeMargin);
            }
        }
    }
}

// The centre heights over centre strip c at which she touches a berry whose
// body is there, with some margin: into a good berry, wide of a poisonous one.
Span TouchAt(const Sight& sight, const Outline& witch, Vec2 body, float worth, int c)
{
    const float r = kBerryRadius;
    const float margin = worth > 0.0f ? -kBerryReach : kPoisonMargin;
    const int outlineStrips = static_cast<int>(witch.strips.size());
    const float x = sight.x0 + c * kColumn;
    Span touch;
    // Only the outline's strips within the berry's reach can touch it: a few
    // strips to spare either way, the test below decides.
    const float nearest = (body.x - r - x) / kColumn - static_cast<float>(witch.first);
    const int from = std::clamp(static_cast<int>(std::floor(nearest)) - 4, 0, outlineStrips);
    const int to = std::clamp(static_cast<int>(std::ceil(nearest + 2 * r / kColumn)) + 2, 0, outlineStrips);
    for (size_t j = static_cast<size_t>(from); j < static_cast<size_t>(to); ++j)
    {
        const Span s = witch.strips[j];
        if (s.Empty())
            continue;
        const float xa = x + (witch.first + static_cast<int>(j)) * kColumn;
        const float xb = xa + 2 * kColumn;
        const float dx = body.x < xa ? xa - body.x : (body.x > xb ? body.x - xb : 0.0f);
        if (dx >= r)
            continue;
        const float h = std::sqrt(r * r - dx * dx);
        touch.Add(Span{body.y - h - s.hi, body.y + h - s.lo});
    }
    if (!touch.Empty())
        touch = {touch.lo - margin, touch.hi + margin};
    return touch;
}

// A berry's zone, worked out over its middle strip (where the habits aim)
// and the strips a tried flight reaches at a step; the others are left empty.
void ZoneOf(const Sight& sight, const Outline& witch, Vec2 body, float worth,
            const std::vector<std::uint8_t>& reached, BerryZone& zone)
{
    zone.heights.clear();
    const float r = kBerryRadius;
    zone.worth = worth;
    zone.first = sight.Strip(body.x - r - witch.right) - 1;
    const int last = sight.Strip(body.x + r - witch.left) + 1;
    const int middle = zone.first + (last - zone.first + 1) / 2;
    const int strips = static_cast<int>(reached.size());
    for (int c = zone.first; c <= last; ++c)
        zone.heights.push_back(c == middle || (c >= 0 && c < strips && reached[static_cast<size_t>(c)])
                                   ? TouchAt(sight, witch, body, worth, c)
                                   : Span{});
}

float Reward(float worth, float energy)
{
    const float need = 1.0f - energy;
    if (worth > 0.0f)
        return worth / 10.0f * (1.0f + 12.0f * need);
    return worth / 10.0f * (1.5f + 3.0f * need);
}

} // namespace

// Lift, Habit, Course and Trail are outside the anonymous namespace: Workspace::Impl,
// which the header declares, holds them.

// The speed a tap gives, and the ceiling's kick as a change of speed.
struct Lift
{
    float tapSpeed = std::sqrt(2.0f * kGravity * kTapLift);
    float kick = kSkyKick / WitchMass();
};

namespace
{

// Her parts' contact with the ceiling after a step that brought her near it.
[[gnu::noinline]] void TouchCeiling(Flight& f, const Outline& witch, const Lift& lift)
{
    const size_t parts = std::min<size_t>(witch.partTops.size(), kMaxParts);
    f.touching = 0;
    for (size_t k = 0; k < parts; ++k)
    {
        if (f.over[k] && !f.inside[k])
        {
            f.inside[k] = true;
            f.gravityScale = 2.0f;
            f.held = true;
            f.v -= lift.kick;
        }
        else if (!f.over[k] && f.inside[k])
        {
            f.inside[k] = false;
            f.gravityScale = 1.0f;
            f.held = false;
        }
        f.over[k] = f.y + witch.partTops[k] > kSkyLimitBottom;
        f.touching += f.over[k] || f.inside[k] ? 1 : 0;
    }
}

[[gnu::always_inline]] inline void StepFlight(Flight& f, const Outline& witch, const Lift& lift)
{
    if (f.lift)
    {
        f.v = lift.tapSpeed;
        f.lift = false;
    }
    f.v -= kGravity * f.gravityScale * kStep;
    f.y += f.v * kStep;
    // Far below the ceiling nothing of her touches it: the usual case.
    if (f.touching == 0 && f.y + witch.top <= kSkyLimitBottom)
        return;
    TouchCeiling(f, witch, lift);
}

} // namespace

// A way of tapping for the rest of a tried flight: tap whenever she is at or
// below `height`, and after `switchAt` seconds at or below `later` (to pass
// through a berry and then go on to the next gap).
struct Habit
{
    float height = 0.0f;
    float later = 0.0f;
    float switchAt = 0.0f;

    float Height(float t) const { return t < switchAt ? height : later; }
};

// Every tried flight runs on the same clock: the same physics steps fall in
// the same frames at the same places along the way. Worked out once a choice.
struct Course
{
    struct Step
    {
        float t;
        float low;
        float high;
        std::uint32_t near; // the berries that can be met at this step, one bit each
    };
    struct Frame
    {
        float t; // the time of the last step before it (0 before the first)
        std::uint32_t first;
        std::uint32_t end; // its steps: steps[first] up to steps[end]
    };
    std::vector<Frame> frames; // the scored frames, then those flown only to write down a route
    bool oneStep = false;      // no frame steps more than once
    size_t scored = 0;
    std::vector<Step> steps;
    size_t zones = 0;
    std::vector<Span> berries; // steps.size() x zones: where each berry is met at each step
    std::vector<float> rewards;
    float allGood = 0.0f;
    float endMiddle = 0.0f;
};

// A tried flight at the start of a frame: the witch and the score so far, and
// whether it presses in that frame.
struct Waypoint
{
    Flight f;
    float score = 0.0f;
    float stillToEat = 0.0f;
    std::uint32_t met = 0;
    int sincePress = 2; // the coming frame may press
    bool press = false;
};

// The flight tried last for one choice, frame by frame. A flight that presses
// in the same frames passes through the same waypoints: the next one tried
// takes them from here as far as it presses as this one did, and flies on
// only from where it does not.
struct Trail
{
    std::vector<Waypoint> at; // at[n]: the waypoint at the start of frame n, for n <= flown
    size_t flown = 0;         // frames flown to their end
    bool crashed = false;     // it crashed in frame `flown`, scoring `crash`
    float crash = 0.0f;
};

namespace
{

// How many frames of a tried flight are scored: the look-ahead.
int ScoredFrames(const Plan& plan)
{
    return static_cast<int>(std::ceil(plan.lookAhead / plan.frame));
}

// Runs `frames` frames of the game's fixed-step clock: `onStep` is called at
// each physics step with its time (and adds the step to the course), and each
// frame is written down with its steps.
template <typename OnStep>
void StepFrames(int frames, float frame, float& accumulator, float& t, Course& course, OnStep onStep)
{
    for (int n = 0; n < frames; ++n)
    {
        const float before = t;
        const auto first = static_cast<std::uint32_t>(course.steps.size());
        accumulator += frame;
        while (accumulator >= kStep)
        {
            accumulator -= kStep;
            t += kStep;
            onStep(t);
        }
        course.frames.push_back({before, first, static_cast<std::uint32_t>(course.steps.size())});
    }
}

// The centre strip she is over at the physics step at time `at` of a tried
// flight.
int StripAt(const Sight& sight, const Plan& plan, float at)
{
    const int strips = static_cast<int>(sight.low.size());
    return std::clamp(sight.Strip(sight.witchX + plan.speed * at), 0, strips - 1);
}

// The lowest and highest safe centre heights over centre strip c, from the
// survey kept in the workspace.
void WayAt(const Workspace::Impl& w, int c, float& low, float& high);
// Whether the survey worked out the way over centre strip c.
bool Reached(const Workspace::Impl& w, int c);
// Where the body of berry b of the survey is.
Vec2 BerryAt(const Workspace::Impl& w, size_t b);

void CourseOf(const Sight& sight, const Outline& witch, float accumulator, const Plan& plan,
              const Workspace::Impl& w, Course& course)
{
    course.frames.clear();
    course.steps.clear();
    course.berries.clear();
    course.rewards.clear();
    course.allGood = 0.0f;
    course.zones = std::min<size_t>(sight.berries.size(), 32);
    for (size_t b = 0; b < course.zones; ++b)
    {
        const float reward = Reward(sight.berries[b].worth, plan.energy);
        course.rewards.push_back(reward);
        course.allGood += std::max(reward, 0.0f);
    }
    float t = 0.0f;
    int strip = 0;
    StepFrames(ScoredFrames(plan), plan.frame, accumulator, t, course,
               [&](float at)
               {
                   strip = StripAt(sight, plan, at);
                   const size_t s = static_cast<size_t>(strip);
                   float low = sight.low[s], high = sight.high[s];
                   const bool reached = Reached(w, strip); // else a clock beyond the survey's reckoning
                   if (!reached)
                       WayAt(w, strip, low, high);
                   std::uint32_t nearBits = 0;
                   for (size_t b = 0; b < course.zones; ++b)
                   {
                       const BerryZone& zone = sight.berries[b];
                       const int i = strip - zone.first;
                       const bool near = i >= 0 && i < static_cast<int>(zone.heights.size());
                       course.berries.push_back(
                           !near     ? Span{}
                           : reached ? zone.heights[static_cast<size_t>(i)]
                                     : TouchAt(sight, witch, BerryAt(w, b), zone.worth, strip));
                       if (!course.berries.back().Empty())
                           nearBits |= 1u << b;
                   }
                   course.steps.push_back({at, low, high, nearBits});
               });
    float low = sight.low[static_cast<size_t>(strip)], high = sight.high[static_cast<size_t>(strip)];
    if (!Reached(w, strip))
        WayAt(w, strip, low, high);
    course.endMiddle = (std::max(low, -3.5f) + std::min(high, 3.5f)) / 2;
    course.scored = course.frames.size();
    course.oneStep =
        std::all_of(course.frames.begin(), course.frames.begin() + static_cast<long>(course.scored),
                    [](const Course::Frame& f) { return f.end - f.first <= 1; });
    // Beyond the look-ahead, a route is flown on in open air: were anything
    // to stand there, the pilot would see it coming and choose afresh.
    StepFrames(kRouteFrames, plan.frame, accumulator, t, course,
               [&](float at) {
                   course.steps.push_back({at, sight.openLow, sight.openHigh, 0});
               });
}

// Flies one choice (tap in the coming frame or not) followed by a habit on from
// frame n and scores it: a crash costs most, and less the later it comes;
// berries count by their worth and the energy's need; crowding a hazard or
// touching the ceiling costs a little, and so does ending far from the middle
// of the way. A flight that can no longer beat `toBeat` (even eating every
// good berry still ahead) is given up early. The waypoints flown are written
// into the trail from frame n on.
// With a route to write instead, the flight goes on past the scored frames
// until it crashes or the course ends.
template <bool kRoute, bool kOneStep>
float FlyOn(const Course& course, const Outline& witch, const Lift& lift, Waypoint w, size_t n, bool tapNow,
            const Habit& habit, float toBeat, Trail* trail, Route* route)
{
    // What the loop reads most, in locals: the trail's stores could otherwise
    // alias it.
    const size_t scored = course.scored;
    const size_t frames = kRoute ? course.frames.size() : scored;
    const Course::Frame* frame = course.frames.data();
    const Course::Step* steps = course.steps.data();
    Waypoint* at = kRoute ? nullptr : trail->at.data();
    constexpr size_t kNoCrash = ~size_t{0};
    float result = 0.0f;
    for (; n < frames; ++n)
    {
        if (kRoute && n == scored)
            result = w.score - 0.1f * std::abs(w.f.y - course.endMiddle);
        const bool press = n == 0 ? tapNow : w.sincePress >= 2 && w.f.y <= habit.Height(frame[n].t);
        if constexpr (!kRoute)
        {
            w.press = press;
            at[n] = w;
        }
        w.sincePress = press ? 0 : w.sincePress + 1;
        // A physics step: false if she crashed in it.
        const auto stepOn = [&](size_t k) [[gnu::always_inline]]
        {
            const Course::Step& step = steps[k];
            const bool wasHeld = w.f.held;
            StepFlight(w.f, witch, lift);
            if (w.f.held && !wasHeld)
                w.score -= kCeilingCost;
            if (w.f.y < step.low || w.f.y > step.high)
                return false;
            const float room = std::min(w.f.y - step.low, step.high - w.f.y);
            if (room < kComfort)
                w.score -= (kComfort - room) * kCrowdingCost * kStep;
            for (std::uint32_t left = step.near & ~w.met; left != 0; left &= left - 1)
            {
                const int b = std::countr_zero(left);
                const float reward = course.rewards[static_cast<size_t>(b)];
                if (course.berries[k * course.zones + static_cast<size_t>(b)].Contains(w.f.y))
                {
                    w.met |= 1u << b;
                    w.score += reward;
                    w.stillToEat -= std::max(reward, 0.0f);
                }
            }
            return true;
        };
        // The step she crashed in, if she did. With frames shorter than a
        // step, a frame steps once or not at all: no loop to enter in every
        // frame.
        size_t crashedAt = kNoCrash;
        if constexpr (kOneStep)
        {
            if (frame[n].first < frame[n].end && !stepOn(frame[n].first))
                crashedAt = frame[n].first;
        }
        else
            for (size_t k = frame[n].first; k < frame[n].end && crashedAt == kNoCrash; ++k)
                if (!stepOn(k))
                    crashedAt = k;
        if (crashedAt != kNoCrash)
        {
            if (n >= scored)
                return result;
            const float crash = kCrash + 100.0f * steps[crashedAt].t + w.score;
            if constexpr (!kRoute)
            {
                trail->flown = n;
                trail->crashed = true;
                trail->crash = crash;
            }
            return crash;
        }
        // A tap is read after the frame's physics steps.
        if (press && !w.f.held)
            w.f.lift = true;
        if constexpr (kRoute)
        {
            route->presses.push_back(press);
            route->heights.push_back(w.f.y);
        }
        else if (w.score + w.stillToEat <= toBeat)
        {
            at[n + 1] = w;
            trail->flown = n + 1;
            trail->crashed = false;
            return w.score + w.stillToEat;
        }
    }
    if constexpr (kRoute)
        return result;
    at[n] = w;
    trail->flown = n;
    trail->crashed = false;
    return w.score - 0.1f * std::abs(w.f.y - course.endMiddle);
}

// Scores a flight as FlyOn does from the start, taking the waypoints of the
// trail's flight for as long as it presses in the same frames.
float TryFlight(const Course& course, const Outline& witch, const Lift& lift, Trail& trail, bool tapNow,
                const Habit& habit, float toBeat)
{
    size_t n = 0;
    for (;; ++n)
    {
        const Waypoint& w = trail.at[n];
        if (n == trail.flown && !trail.crashed)
        {
            if (n == course.scored)
                return w.score - 0.1f * std::abs(w.f.y - course.endMiddle);
            break;
        }
        const bool press = n == 0 ? tapNow : w.sincePress >= 2 && w.f.y <= habit.Height(course.frames[n].t);
        if (press != w.press)
            break;
        if (n == trail.flown)
            return trail.crash;
        const Waypoint& next = trail.at[n + 1];
        if (next.score + next.stillToEat <= toBeat)
            return next.score + next.stillToEat;
    }
    if (course.oneStep)
        return FlyOn<false, true>(course, witch, lift, trail.at[n], n, tapNow, habit, toBeat, &trail,
                                  nullptr);
    return FlyOn<false, false>(course, witch, lift, trail.at[n], n, tapNow, habit, toBeat, &trail, nullptr);
}

// The habits tried: steady heights from the brambles to the ceiling, never
// tapping, and for each good berry ahead a height that passes through it
// followed by a steady height.
void Habits(const Sight& sight, const Plan& plan, std::vector<Habit>& habits)
{
    habits.clear();
    for (int i = 0; i < 16; ++i)
    {
        const float h = -3.8f + 0.5f * static_cast<float>(i);
        habits.push_back({h, h, 0.0f});
    }
    habits.push_back({kNever, kNever, 0.0f});
    if (plan.speed <= 0.0f)
        return;
    for (const BerryZone& zone : sight.berries)
    {
        const size_t middle = zone.heights.size() / 2;
        if (zone.worth <= 0.0f || zone.heights.empty() || zone.heights[middle].Empty())
            continue;
        const float centre = (zone.heights[middle].lo + zone.heights[middle].hi) / 2;
        const float x = sight.x0 + (static_cast<float>(zone.first) + static_cast<float>(middle)) * kColumn;
        const float reached = (x - sight.witchX) / plan.speed;
        if (reached <= 0.0f || reached >= plan.lookAhead)
            continue;
        for (const float below : {1.0f, 0.3f})
            for (const float later : {-2.2f, -0.4f, 1.4f, 2.8f})
                habits.push_back({centre - below, later, reached + 0.1f});
    }
}

std::vector<Habit> TwoMoveHabits()
{
    std::vector<Habit> habits;
    constexpr std::array<float, 5> heights = {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f};
    for (const float switchAt : {0.25f, 0.5f, 0.8f, 1.2f})
        for (const float first : heights)
            for (const float later : heights)
                if (first != later)
                    habits.push_back({first, later, switchAt});
    return habits;
}

} // namespace

struct Workspace::Impl
{
    Sight sight;
    std::vector<std::vector<Span>> spareHeights; // of berry zones no longer in sight
    std::vector<Vec2> berryBodies;               // of the berries in sight
    std::vector<float> floor;
    std::vector<float> ceiling;
    std::vector<Vec2> part;
    std::vector<Span> slabs;         // of one part of a tree
    std::vector<int> treesBefore;    // how many world strips before each hold a tree
    std::vector<float> floorPairs;   // the higher floor of each world strip and the next
    std::vector<float> ceilingPairs; // the lower ceiling of each world strip and the next
    struct Strip
    {
        int j; // its index in her outline
        Span heights;
    };
    std::vector<Strip> outline;        // her outline's strips that hold something of her
    std::vector<std::uint8_t> reached; // the centre strips a tried flight can be over at a step
    size_t offset = 0;                 // the first world strip of centre strip 0's window
    size_t span = 0;                   // the world strips in a window, and one
    Course course;
    std::array<Trail, 2> trails; // of the flights that tap in the coming frame, and of those that do not
    std::vector<Habit> habits;
    const std::vector<Habit> twoMoves = TwoMoveHabits();
    const Lift lift;
};

namespace
{

void WayAt(const Workspace::Impl& w, int c, float& low, float& high)
{
    // Each centre strip meets a window of world strips; where no tree stands
    // in it, only the outline's lowest and highest strips count.
    const size_t from = static_cast<size_t>(c) + w.offset;
    if (w.treesBefore[from + w.span] == w.treesBefore[from])
    {
        low = w.sight.openLow;
        high = w.sight.openHigh;
        return;
    }
    float lo = -kBig, hi = kBig;
    const float* floors = w.floorPairs.data() + from;
    const float* ceilings = w.ceilingPairs.data() + from;
    for (const Workspace::Impl::Strip& strip : w.outline)
    {
        lo = std::max(lo, floors[strip.j] - strip.heights.lo);
        hi = std::min(hi, ceilings[strip.j] - strip.heights.hi);
    }
    low = lo;
    high = hi;
}

bool Reached(const Workspace::Impl& w, int c)
{
    return w.reached[static_cast<size_t>(c)] != 0;
}

Vec2 BerryAt(const Workspace::Impl& w, size_t b)
{
    return w.berryBodies[b];
}

} // namespace

Workspace::Workspace() : impl(std::make_unique<Impl>()) {}

Workspace::~Workspace() = default;

Outline WitchOutline()
{
    Outline o;
    const auto parts = WitchParts();
    o.left = kBig;
    o.right = -kBig;
    for (const auto& part : parts)
    {
        float top = -kBig;
        for (const Vec2 p : part)
        {
            o.left = std::min(o.left, p.x);
            o.right = std::max(o.right, p.x);
            top = std::max(top, p.y);
        }
        o.partTops.push_back(top);
        o.top = std::max(o.top, top);
    }
    o.first = FloorIndex(o.left);
    for (int c = o.first; c <= FloorIndex(o.right); ++c)
    {
        Span s;
        for (const auto& part : parts)
            s.Add(SlabOf(part, c * kColumn, (c + 1) * kColumn));
        o.strips.push_back(s);
    }
    return o;
}

bool HeldByCeiling(const Outline& witch, float y)
{
    return std::any_of(witch.partTops.begin(), witch.partTops.end(),
                       [y](float top) { return y + top > kSkyLimitBottom; });
}

int Sight::Strip(float x) const
{
    return static_cast<int>(std::floor((x - x0) / kColumn));
}

const Sight& Survey(const Scenery& scenery, const Outline& witch, const Plan& plan, Workspace& room)
{
    Workspace::Impl& w = *room.impl;
    Sight& sight = w.sight;
    sight.witchX = scenery.witchX;
    sight.x0 = scenery.witchX - kColumn;
    const int strips = static_cast<int>(std::ceil((plan.speed * plan.lookAhead + 0.5f) / kColumn)) + 2;
    // World strips start further left, so that every strip of her outline
    // over every centre strip has one (and the one after it, as her strips
    // straddle the world's).
    const int shift = 1 - witch.first;
    const float w0 = sight.x0 - static_cast<float>(shift) * kColumn;
    const int worldStrips = strips + shift + witch.first + static_cast<int>(witch.strips.size()) + 2;
    const float ground = kGroundTop + kGroundMargin;
    std::vector<float>& floor = w.floor;
    std::vector<float>& ceiling = w.ceiling;
    floor.assign(static_cast<size_t>(worldStrips), ground);
    ceiling.assign(static_cast<size_t>(worldStrips), kBig);
    MarkTrees(scenery, w0, floor, ceiling, w.part, w.slabs);
    // In open air only the outline's lowest and highest strips count.
    float lowest = kBig, highest = -kBig;
    for (const Span s : witch.strips)
        if (!s.Empty())
        {
            lowest = std::min(lowest, s.lo);
            highest = std::max(highest, s.hi);
        }
    const float open = lowest <= highest ? ground - lowest : -kBig;
    const float openTop = lowest <= highest ? kBig - highest : kBig;
    sight.openLow = open;
    sight.openHigh = openTop;
    std::vector<int>& trees = w.treesBefore;
    trees.assign(static_cast<size_t>(worldStrips) + 1, 0);
    for (size_t i = 0; i < floor.size(); ++i)
        trees[i + 1] = trees[i] + (floor[i] != ground || ceiling[i] != kBig ? 1 : 0);

    // Her strips straddle the world's: each meets the floor and the ceiling
    // of two neighbouring world strips.
    w.floorPairs.resize(floor.size() - 1);
    w.ceilingPairs.resize(floor.size() - 1);
    for (size_t i = 0; i + 1 < floor.size(); ++i)
    {
        w.floorPairs[i] = std::max(floor[i], floor[i + 1]);
        w.ceilingPairs[i] = std::min(ceiling[i], ceiling[i + 1]);
    }
    w.outline.clear();
    for (size_t j = 0; j < witch.strips.size(); ++j)
        if (!witch.strips[j].Empty())
            w.outline.push_back({static_cast<int>(j), witch.strips[j]});

    sight.low.assign(static_cast<size_t>(strips), -kBig);
    sight.high.assign(static_cast<size_t>(strips), kBig);
    // Tried flights read the way only where she is at a physics step: at
    // most as many steps as the look-ahead holds whatever the clock's
    // remainder, and some to spare. Where a flight without steps ends, too.
    std::vector<std::uint8_t>& reached = w.reached;
    reached.assign(static_cast<size_t>(strips), 0);
    reached[0] = 1;
    const int steps =
        static_cast<int>(std::ceil(static_cast<float>(ScoredFrames(plan)) * plan.frame / kStep)) + 3;
    float t = 0.0f;
    for (int i = 0; i < steps; ++i)
    {
        t += kStep;
        reached[static_cast<size_t>(StripAt(sight, plan, t))] = 1;
    }
    w.offset = static_cast<size_t>(shift + witch.first);
    w.span = witch.strips.size() + 1;
    for (int c = 0; c < strips; ++c)
        if (reached[static_cast<size_t>(c)])
            WayAt(w, c, sight.low[static_cast<size_t>(c)], sight.high[static_cast<size_t>(c)]);

    for (BerryZone& zone : sight.berries)
        w.spareHeights.push_back(std::move(zone.heights));
    sight.berries.clear();
    w.berryBodies.clear();
    for (const Image* image : scenery.berries)
    {
        const int id = BerryOfSprite(image->sprite.name);
        const SceneObject& o = image->Object();
        const Vec3 at = o.WorldPosition();
        if (id == 0 || !o.ActiveInTree() || !OnScreen(at.x, kBerrySize / 2) ||
            at.x + kBerrySize < scenery.witchX + witch.left)
            continue;
        const float value = kBerryValue[static_cast<size_t>(id)];
        BerryZone& zone = sight.berries.emplace_back();
        if (!w.spareHeights.empty())
        {
            zone.heights = std::move(w.spareHeights.back());
            w.spareHeights.pop_back();
        }
        zone.first = 0;
        zone.worth = 0.0f;
        const Vec2 body{at.x + kBerryBodyOffset.x, at.y + kBerryBodyOffset.y};
        ZoneOf(sight, witch, body, id <= 6 ? value : -value, w.reached, zone);
        w.berryBodies.push_back(body);
    }
    return sight;
}

void Sightings(const Scenery& scenery, const Outline& witch, const Plan& plan, std::vector<Sighting>& out)
{
    out.clear();
    // As far as the survey's strips reach, with a strip to spare.
    const float reach = scenery.witchX + plan.speed * plan.lookAhead + 0.5f + witch.right + 4 * kColumn;
    const float behind = scenery.witchX + witch.left;
    const auto look = [&](const Image* image, float halfWidth, bool tree)
    {
        const SceneObject& o = image->Object();
        const Vec3 at = o.WorldPosition();
        if (at.x - halfWidth < reach && at.x + halfWidth > behind && OnScreen(at.x, halfWidth) &&
            o.ActiveInTree())
        {
            const std::string& name = image->sprite.name;
            out.push_back({image, tree ? TreeOfSprite(name) : BerryOfSprite(name), at.x});
        }
    };
    for (const Image* image : scenery.trees)
        look(image, kTreeSlotSize.x / 2, true);
    for (const Image* image : scenery.berries)
        look(image, kBerrySize, false);
}

bool SeesNew(const std::vector<Sighting>& before, const std::vector<Sighting>& now)
{
    constexpr float kDrift = 1e-3f;
    return std::any_of(now.begin(), now.end(),
                       [&](const Sighting& s)
                       {
                           return std::none_of(before.begin(), before.end(),
                                               [&](const Sighting& b) {
                                                   return b.image == s.image && b.picture == s.picture &&
                                                          s.x <= b.x + kDrift;
                                               });
                       });
}

Flight FlightAt(const Outline& witch, float y, float v, float accumulator, bool lift)
{
    Flight f;
    f.y = y;
    f.v = v;
    f.accumulator = accumulator;
    f.lift = lift;
    for (size_t k = 0; k < std::min<size_t>(witch.partTops.size(), kMaxParts); ++k)
    {
        f.over[k] = f.inside[k] = y + witch.partTops[k] > kSkyLimitBottom;
        if (f.inside[k])
        {
            f.held = true;
            f.gravityScale = 2.0f;
            ++f.touching;
        }
    }
    return f;
}

namespace
{

// The best flights found for both choices, and the habits that flew them.
struct BestFlights
{
    Choices score{-kBig, -kBig};
    Habit tap;
    Habit wait;
};

Waypoint StartOf(const Course& course, const Flight& start)
{
    Waypoint w;
    w.f = start;
    w.stillToEat = course.allGood;
    return w;
}

BestFlights TryAllFlights(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                          Workspace::Impl& w)
{
    const Course& course = w.course;
    CourseOf(sight, witch, start.accumulator, plan, w, w.course);
    for (Trail& trail : w.trails)
    {
        trail.at.resize(course.scored + 1);
        trail.at[0] = StartOf(course, start);
        trail.flown = 0;
        trail.crashed = false;
    }
    BestFlights best;
    const auto tryAll = [&](const std::vector<Habit>& habits)
    {
        for (const Habit& habit : habits)
        {
            const float tap = TryFlight(course, witch, w.lift, w.trails[0], true, habit, best.score.tap);
            if (tap > best.score.tap)
            {
                best.score.tap = tap;
                best.tap = habit;
            }
            const float wait = TryFlight(course, witch, w.lift, w.trails[1], false, habit, best.score.wait);
            if (wait > best.score.wait)
            {
                best.score.wait = wait;
                best.wait = habit;
            }
        }
    };
    Habits(sight, plan, w.habits);
    tryAll(w.habits);
    // Every simple habit crashes somewhere ahead: look for a way through in
    // two moves, such as staying low under a vine and then climbing for a pine.
    if (std::max(best.score.tap, best.score.wait) < kCrash / 2)
        tryAll(w.twoMoves);
    return best;
}

bool Better(Choices best)
{
    return best.tap > best.wait + 1e-4f;
}

} // namespace

Choices TryChoices(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                   Workspace& room)
{
    return TryAllFlights(sight, witch, start, plan, *room.impl).score;
}

bool TapIsBetter(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                 Workspace& room)
{
    return Better(TryChoices(sight, witch, start, plan, room));
}

bool ChooseRoute(const Sight& sight, const Outline& witch, const Flight& start, const Plan& plan,
                 Workspace& room, Route& route)
{
    Workspace::Impl& w = *room.impl;
    const BestFlights best = TryAllFlights(sight, witch, start, plan, w);
    const bool tap = Better(best.score);
    route.presses.clear();
    route.heights.clear();
    FlyOn<true, false>(w.course, witch, w.lift, StartOf(w.course, start), 0, tap, tap ? best.tap : best.wait,
                       -kBig, nullptr, &route);
    const size_t clean = route.heights.size();
    route.frames = clean > w.course.scored ? clean - w.course.scored : 0;
    return tap;
}

} // namespace moonbrew::pilot
