#include "content/Autopilot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>
#include <cstdio>
#include <cstdlib>

#include "content/JourneyLayout.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "shell/SceneLoading.h"

namespace moonbrew
{

using namespace layout;

namespace
{

constexpr float kStep = Clock::kPhysicsStep;
// Seconds of flight tried before each choice: as far as the screen shows,
// within these bounds.
constexpr float kShortestLook = 1.4f;
constexpr float kLongestLook = 2.4f;
// Flying closer than this to a tree or the brambles costs a little, so that
// she keeps to the middle of the way when she can.
constexpr float kComfort = 0.35f;
constexpr float kCrowdingCost = 4.0f; // per unit too close, per second
constexpr float kColumn = 0.05f;   // the world is cut into vertical strips this wide
constexpr float kTreeMargin = 0.12f;
constexpr float kGroundMargin = 0.15f;
constexpr float kPoisonMargin = 0.1f;
constexpr float kBerryReach = 0.05f; // how far into a berry she must fly to be sure to eat it
constexpr float kSkyKick = 3.0f;     // the misty ceiling's push down, an impulse
constexpr float kScreenRight = 8.89f;
constexpr float kScreenLeft = -8.89f;
constexpr Vec2 kTapPoint{640.0f, 300.0f}; // open sky, away from the holder buttons
constexpr float kNever = -1000.0f;         // a habit that never taps
constexpr float kBig = 1e6f;
constexpr float kCrash = -1000.0f;
constexpr int kMaxParts = 8;

// What each berry picture is worth, as a player soon learns (+5 .. +50, -25 .. -45).
constexpr std::array<float, 10> kBerryValue = {0, 5, 10, 15, 50, 50, 20, 25, 45, 35};

// The tap's lift: it starts from rest and carries her kTapLift up.
float TapSpeed()
{
    return std::sqrt(2.0f * kGravity * kTapLift);
}

// A range of heights; empty until something is added.
struct Span
{
    float lo = kBig;
    float hi = -kBig;

    bool Empty() const { return lo > hi; }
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
    bool Contains(float y) const { return y >= lo && y <= hi; }
};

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

int FloorIndex(float v)
{
    return static_cast<int>(std::floor(v / kColumn));
}

// The witch's outline cut into strips, relative to her centre.
struct Outline
{
    int first = 0; // strip index of the leftmost strip: it starts at x = first * kColumn
    std::vector<Span> strips;
    std::vector<float> partTops; // the top of each collider part: each meets the ceiling on its own
    float left = 0.0f;
    float right = 0.0f;
};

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

// Where a berry can be met: for each strip of the witch's centre, the centre
// heights at which she touches it.
struct BerryZone
{
    int first = 0;
    std::vector<Span> heights;
    float worth = 0.0f; // positive for a good berry, negative for a poisonous one
};

// The world ahead as the pilot reads it this frame, in strips of the witch's
// centre x: the lowest and highest safe centre heights, and the berries.
struct Sight
{
    float x0 = 0.0f; // the centre x where strip 0 starts
    float witchX = 0.0f;
    std::vector<float> low;
    std::vector<float> high;
    std::vector<BerryZone> berries;

    int Strip(float x) const { return static_cast<int>(std::floor((x - x0) / kColumn)); }
};

// One simulated flight: the witch's height and speed, the physics clock, and
// her contact with the ceiling, which holds taps back while she touches it.
struct Flight
{
    float y = 0.0f;
    float v = 0.0f;
    float accumulator = 0.0f;
    float t = 0.0f;
    float gravityScale = 1.0f;
    bool held = false;
    bool lift = false; // a tap waiting for the next physics step
    int sincePress = 2;
    std::array<bool, kMaxParts> over{};   // part above the ceiling's edge after the last step
    std::array<bool, kMaxParts> inside{}; // part in contact (reported one step late, like the physics)
};

struct Plan
{
    float frame = 1.0f / 60.0f;
    float speed = 0.0f;
    float energy = 1.0f;
    float lookAhead = kShortestLook;
};

// What the pilot sees: the witch, the pictures of the trees and berries, and
// the shapes it has learnt for them.
struct View
{
    float witchX = 0.0f;
    float y = 0.0f;
    float v = 0.0f;
    Plan plan;
    std::vector<const Image*> trees;
    std::vector<const Image*> berries;
    Outline outline = WitchOutline();
    std::array<std::vector<std::vector<Vec2>>, 3> treeParts = {TreeParts(0), TreeParts(1), TreeParts(2)};
};

void StepFlight(Flight& f, const Outline& witch)
{
    static const float tapSpeed = TapSpeed();
    static const float kick = kSkyKick / WitchMass();
    if (f.lift)
    {
        f.v = tapSpeed;
        f.lift = false;
    }
    f.v -= kGravity * f.gravityScale * kStep;
    f.y += f.v * kStep;
    const size_t parts = std::min<size_t>(witch.partTops.size(), kMaxParts);
    for (size_t k = 0; k < parts; ++k)
    {
        if (f.over[k] && !f.inside[k])
        {
            f.inside[k] = true;
            f.gravityScale = 2.0f;
            f.held = true;
            f.v -= kick;
        }
        else if (!f.over[k] && f.inside[k])
        {
            f.inside[k] = false;
            f.gravityScale = 1.0f;
            f.held = false;
        }
        f.over[k] = f.y + witch.partTops[k] > kSkyLimitBottom;
    }
}

bool HeldByCeiling(const Outline& witch, float y)
{
    for (const float top : witch.partTops)
        if (y + top > kSkyLimitBottom)
            return true;
    return false;
}

float Reward(float worth, float energy)
{
    const float need = 1.0f - energy;
    if (worth > 0.0f)
        return worth / 10.0f * (1.0f + 12.0f * need);
    return worth / 10.0f * (1.5f + 3.0f * need);
}

// Flies one choice (tap now or not) followed by a habit (tap whenever she is
// at or below `habit`) and scores it: a crash costs most, and less the later
// it comes; berries count by their worth and the energy's need; touching the
// ceiling costs a little, and so does ending far from the middle of the way.
std::vector<float>* g_trace = nullptr;
float TryFlight(const Sight& sight, const Outline& witch, Flight f, bool tapNow, float habit, const Plan& plan)
{
    float score = 0.0f;
    std::uint32_t met = 0;
    const int frames = static_cast<int>(std::ceil(plan.lookAhead / plan.frame));
    const int strips = static_cast<int>(sight.low.size());
    int strip = 0;
    for (int n = 0; n < frames; ++n)
    {
        const bool press = n == 0 ? tapNow : f.sincePress >= 2 && f.y <= habit;
        f.sincePress = press ? 0 : f.sincePress + 1;
        f.accumulator += plan.frame;
        while (f.accumulator >= kStep)
        {
            f.accumulator -= kStep;
            f.t += kStep;
            const bool washeld = f.held;
            StepFlight(f, witch);
            if (f.held && !washeld)
                score -= 0.2f;
            strip = std::clamp(sight.Strip(sight.witchX + plan.speed * f.t), 0, strips - 1);
            const float low = sight.low[static_cast<size_t>(strip)];
            const float high = sight.high[static_cast<size_t>(strip)];
            if (f.y < low || f.y > high)
                return kCrash + 100.0f * f.t + score;
            const float room = std::min(f.y - low, high - f.y);
            if (room < kComfort)
                score -= (kComfort - room) * kCrowdingCost * kStep;
            for (size_t b = 0; b < sight.berries.size() && b < 32; ++b)
            {
                const BerryZone& zone = sight.berries[b];
                const int i = strip - zone.first;
                if ((met >> b & 1u) || i < 0 || i >= static_cast<int>(zone.heights.size()))
                    continue;
                if (zone.heights[static_cast<size_t>(i)].Contains(f.y))
                {
                    met |= 1u << b;
                    score += Reward(zone.worth, plan.energy);
                }
            }
        }
        if (press && !f.held)
            f.lift = true;
        if (g_trace) g_trace->push_back(f.y);
    }
    const size_t end = static_cast<size_t>(strip);
    const float middle = (std::max(sight.low[end], -3.5f) + std::min(sight.high[end], 3.5f)) / 2;
    return score - 0.1f * std::abs(f.y - middle);
}

} // namespace

// What the pilot remembers between frames: the scene's objects it watches,
// the witch's motion as seen, the world's speed, the pointer.
struct Autopilot::Memory
{
    Scene* scene = nullptr;
    long long frames = 0;
    // A copy of the scene's fixed-step clock, to know in which frames the
    // witch moved, and so how fast she goes.
    float accumulator = 0.0f;
    bool releasePending = false;
    bool pressQueued = false; // a press goes into the next frame
    Vec2 pressedAt;
    // The press was read, but no physics step has lifted her yet.
    bool liftPending = false;

    SceneObject* witch = nullptr;
    SceneObject* tapControl = nullptr;
    const Image* energyBar = nullptr;
    std::vector<SceneObject*> chunks;
    std::vector<float> chunkX;
    bool seen = false;
    View view;
};

namespace
{

template <class T>
const T* PartOf(const SceneObject* o)
{
    return o ? o->Get<T>() : nullptr;
}

int BerryOfSprite(const std::string& sprite)
{
    constexpr std::string_view prefix = "berry_";
    if (sprite.size() != prefix.size() + 1 || sprite.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const int id = sprite.back() - '0';
    return id >= 1 && id <= 9 ? id : 0;
}

bool OnScreen(float centreX, float halfWidth)
{
    return centreX - halfWidth < kScreenRight && centreX + halfWidth > kScreenLeft;
}

BerryZone ZoneOf(const Sight& sight, const Outline& witch, Vec2 body, float worth)
{
    BerryZone zone;
    const float r = kBerryRadius;
    const float margin = worth > 0.0f ? -kBerryReach : kPoisonMargin;
    zone.worth = worth;
    zone.first = sight.Strip(body.x - r - witch.right) - 1;
    const int last = sight.Strip(body.x + r - witch.left) + 1;
    for (int c = zone.first; c <= last; ++c)
    {
        const float x = sight.x0 + c * kColumn;
        Span touch;
        for (size_t j = 0; j < witch.strips.size(); ++j)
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
        zone.heights.push_back(touch);
    }
    return zone;
}

} // namespace

Autopilot::Autopilot(Runtime& r) : runtime(r), memory(std::make_unique<Memory>()) {}

Autopilot::~Autopilot() = default;

void Autopilot::BeforeFrame()
{
    Scene* scene = runtime.ActiveScene();
    if (!scene || scene->BuildIndex() != scenes::kJourney)
    {
        memory->scene = nullptr;
        if (memory->releasePending)
            Release();
        return;
    }
    if (scene != memory->scene || runtime.SceneFrames() < memory->frames)
    {
        memory->scene = scene;
        Meet();
    }
    Look();
    if (memory->releasePending)
    {
        Release();
        return;
    }
    if (memory->tapControl && memory->tapControl->ActiveInHierarchy())
    {
        const Vec3 at = memory->tapControl->WorldPosition();
        Press(at.x, at.y);
        return;
    }
    if (!memory->witch || !memory->witch->ActiveInHierarchy() || !memory->seen)
        return; // the run is over
    if (ShouldTap())
        Press(kTapPoint.x, kTapPoint.y);
}

// A new journey scene: finds what a player would look at.
void Autopilot::Meet()
{
    Memory& m = *memory;
    Scene& scene = *m.scene;
    m.frames = runtime.SceneFrames();
    m.accumulator = 0.0f;
    m.witch = scene.FindByName("Witch");
    m.tapControl = scene.FindByName("TapToStart");
    m.energyBar = PartOf<Image>(scene.FindByName("EnergyBar"));
    m.chunks.clear();
    m.view.trees.clear();
    m.view.berries.clear();
    for (int i = 1; i <= kChunkCount; ++i)
        if (SceneObject* chunk = scene.FindByName("bg" + std::to_string(i)))
            m.chunks.push_back(chunk);
    for (SceneObject* o : scene.AllObjects())
    {
        if (o->name == "TreeImage" && o->Get<Image>())
            m.view.trees.push_back(o->Get<Image>());
        if (o->name == "BerryImage" && o->Get<Image>())
            m.view.berries.push_back(o->Get<Image>());
    }
    m.seen = false;
    m.pressQueued = false;
    m.liftPending = false;
    m.chunkX.clear();
    m.view.plan = {};
}

// Reads the screen after the frame that just ran.
void Autopilot::Look()
{
    Memory& m = *memory;
    const long long frames = runtime.SceneFrames();
    const float dt = runtime.GetClock().DeltaTime();
    const long long ran = frames - m.frames;
    int steps = 0;
    for (long long i = 0; i < ran; ++i)
    {
        m.accumulator += dt;
        while (m.accumulator >= kStep)
        {
            m.accumulator -= kStep;
            ++steps;
        }
    }
    m.frames = frames;
    if (dt > 0.0f)
        m.view.plan.frame = dt;

    if (ran > 0)
    {
        // A press is read after its frame's physics steps and lifts her at
        // the next step, unless the misty ceiling holds her.
        if (m.pressQueued)
            m.liftPending = !HeldByCeiling(m.view.outline, m.witch ? m.witch->WorldPosition().y : 0.0f);
        else if (steps > 0)
            m.liftPending = false;
        m.pressQueued = false;
    }

    if (m.witch && m.witch->ActiveInHierarchy())
    {
        const Vec3 at = m.witch->WorldPosition();
        // Each physics step moves her by her speed times the step.
        if (m.seen && steps > 0)
            m.view.v = (at.y - m.view.y) / (steps * kStep);
        m.view.witchX = at.x;
        m.view.y = at.y;
        m.seen = true;
    }

    if (ran > 0 && m.chunkX.size() == m.chunks.size())
    {
        float moved = 0.0f;
        int count = 0;
        for (size_t i = 0; i < m.chunks.size(); ++i)
        {
            const float d = m.chunkX[i] - m.chunks[i]->WorldPosition().x;
            if (d >= 0.0f && d < 2.0f) // not a chunk that jumped to the far end
            {
                moved += d;
                ++count;
            }
        }
        if (count > 0 && dt > 0.0f)
            m.view.plan.speed = moved / count / (dt * ran);
    }
    m.chunkX.clear();
    for (SceneObject* chunk : m.chunks)
        m.chunkX.push_back(chunk->WorldPosition().x);
    if (m.energyBar)
        m.view.plan.energy = m.energyBar->FillAmount();
    const float screenAhead = kScreenRight + 1.0f - m.view.witchX;
    m.view.plan.lookAhead = m.view.plan.speed > 0.1f
                                ? std::clamp(screenAhead / m.view.plan.speed, kShortestLook, kLongestLook)
                                : kLongestLook;
}

namespace
{

// The trees on the screen as the floor and ceiling of the way, strip by strip
// of the world from `w0`.
void MarkTrees(const View& m, float w0, std::vector<float>& floor, std::vector<float>& ceiling)
{
    const int count = static_cast<int>(floor.size());
    for (const Image* image : m.trees)
    {
        const int tree = TreeOfSprite(image->sprite.name);
        const SceneObject& o = image->Object();
        if (tree < 0 || !o.ActiveInHierarchy())
            continue;
        const Vec3 at = o.WorldPosition();
        if (!OnScreen(at.x, kTreeSlotSize.x / 2))
            continue;
        const bool hanging = kTrees[static_cast<size_t>(tree)].hanging;
        for (const std::vector<Vec2>& local : m.treeParts[static_cast<size_t>(tree)])
        {
            std::vector<Vec2> part;
            float left = kBig, right = -kBig;
            for (const Vec2 p : local)
            {
                part.push_back({p.x + at.x, p.y + at.y});
                left = std::min(left, part.back().x);
                right = std::max(right, part.back().x);
            }
            const int from = std::max(0, FloorIndex(left - w0));
            const int to = std::min(count - 1, FloorIndex(right - w0));
            for (int c = from; c <= to; ++c)
            {
                const Span s = SlabOf(part, w0 + c * kColumn, w0 + (c + 1) * kColumn);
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

Sight Survey(const View& m)
{
    const Outline& witch = m.outline;
    Sight sight;
    sight.witchX = m.witchX;
    sight.x0 = m.witchX - kColumn;
    const int strips = static_cast<int>(std::ceil((m.plan.speed * m.plan.lookAhead + 0.5f) / kColumn)) + 2;
    // World strips start further left, so that every strip of her outline
    // over every centre strip has one (and the one after it, as her strips
    // straddle the world's).
    const int shift = 1 - witch.first;
    const float w0 = sight.x0 - shift * kColumn;
    const int worldStrips = strips + shift + witch.first + static_cast<int>(witch.strips.size()) + 2;
    std::vector<float> floor(static_cast<size_t>(worldStrips), kGroundTop + kGroundMargin);
    std::vector<float> ceiling(static_cast<size_t>(worldStrips), kBig);
    MarkTrees(m, w0, floor, ceiling);

    sight.low.assign(static_cast<size_t>(strips), -kBig);
    sight.high.assign(static_cast<size_t>(strips), kBig);
    for (int c = 0; c < strips; ++c)
    {
        float lo = -kBig, hi = kBig;
        for (size_t j = 0; j < witch.strips.size(); ++j)
        {
            const Span s = witch.strips[j];
            if (s.Empty())
                continue;
            const size_t w = static_cast<size_t>(c + shift + witch.first + static_cast<int>(j));
            lo = std::max(lo, std::max(floor[w], floor[w + 1]) - s.lo);
            hi = std::min(hi, std::min(ceiling[w], ceiling[w + 1]) - s.hi);
        }
        sight.low[static_cast<size_t>(c)] = lo;
        sight.high[static_cast<size_t>(c)] = hi;
    }

    for (const Image* image : m.berries)
    {
        const int id = BerryOfSprite(image->sprite.name);
        const SceneObject& o = image->Object();
        if (id == 0 || !o.ActiveInHierarchy())
            continue;
        const Vec3 at = o.WorldPosition();
        if (!OnScreen(at.x, kBerrySize / 2) || at.x + kBerrySize < m.witchX + witch.left)
            continue;
        const float worth = id <= 6 ? kBerryValue[static_cast<size_t>(id)] : -kBerryValue[static_cast<size_t>(id)];
        sight.berries.push_back(ZoneOf(sight, witch, {at.x + kBerryBodyOffset.x, at.y + kBerryBodyOffset.y}, worth));
    }
    return sight;
}

} // namespace

// Tries "tap now" and "wait" with every habit and taps when tapping leads to
// a better flight.
bool Autopilot::ShouldTap() const
{
    const View& m = memory->view;
    const Sight sight = Survey(m);
    Flight start;
    start.y = m.y;
    start.v = m.v;
    start.accumulator = memory->accumulator;
    start.lift = memory->liftPending;
    for (size_t k = 0; k < std::min<size_t>(m.outline.partTops.size(), kMaxParts); ++k)
    {
        start.over[k] = start.inside[k] = m.y + m.outline.partTops[k] > kSkyLimitBottom;
        if (start.inside[k])
        {
            start.held = true;
            start.gravityScale = 2.0f;
        }
    }
    float bestTap = -kBig, bestWait = -kBig;
    for (float habit = -3.8f; habit < 4.0f; habit += 0.4f)
    {
        bestTap = std::max(bestTap, TryFlight(sight, m.outline, start, true, habit, m.plan));
        bestWait = std::max(bestWait, TryFlight(sight, m.outline, start, false, habit, m.plan));
    }
    bestTap = std::max(bestTap, TryFlight(sight, m.outline, start, true, kNever, m.plan));
    bestWait = std::max(bestWait, TryFlight(sight, m.outline, start, false, kNever, m.plan));
    if (getenv("PILOT_DEBUG"))
    {
        float bh = 0, bs = -kBig;
        for (float habit = -3.8f; habit < 4.0f; habit += 0.4f) { float sc = TryFlight(sight, m.outline, start, true, habit, m.plan); if (sc > bs) { bs = sc; bh = habit; } }
        std::vector<float> tr; g_trace = &tr; TryFlight(sight, m.outline, start, true, bh, m.plan); g_trace = nullptr;
        printf("  tap-trace habit %.1f:", bh); for (size_t i = 0; i < tr.size() && i < 90; i += 3) printf(" %.2f", tr[i]); printf("\n");
        const int c = sight.Strip(m.witchX);
        printf("pilot y=%.2f v=%.2f speed=%.2f tap=%.2f wait=%.2f low=%.2f high=%.2f low+1s=%.2f high+1s=%.2f berries=%zu\n", m.y, m.v, m.plan.speed, bestTap, bestWait,
                sight.low[c], sight.high[c], sight.low[std::min<size_t>(sight.low.size()-1, sight.Strip(m.witchX + m.plan.speed))], sight.high[std::min<size_t>(sight.low.size()-1, sight.Strip(m.witchX + m.plan.speed))], sight.berries.size());
    }
    return bestTap > bestWait + 1e-4f;
}

void Autopilot::Press(float x, float y)
{
    memory->pressedAt = {x, y};
    memory->releasePending = true;
    memory->pressQueued = true;
    runtime.PlayerInput().Queue({InputEvent::Kind::PointerDown, memory->pressedAt, {}});
}

void Autopilot::Release()
{
    memory->releasePending = false;
    runtime.PlayerInput().Queue({InputEvent::Kind::PointerUp, memory->pressedAt, {}});
}

} // namespace moonbrew
