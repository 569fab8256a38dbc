#include "autopilot/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "autopilot/AutopilotFlight.h"
#include "content/JourneyLayout.h"
#include "platform/Clock.h"
#include "platform/Input.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "shell/SceneLoading.h"

namespace moonbrew
{

namespace
{

constexpr float kStep = Clock::kPhysicsStep;
constexpr Vec2 kTapPoint{640.0f, 300.0f}; // open sky, away from the holder buttons
constexpr float kScreenRight = 8.89f;
// Seconds of flight tried before each choice: as far as the screen shows,
// within these bounds.
constexpr float kShortestLook = 1.4f;
constexpr float kLongestLook = 2.4f;
// A route is flown for at most a third of a second: a fresh choice also weighs
// how much room she has where the look-ahead ends, which the route's last
// stretch, flown on in open air, does not.
constexpr size_t kLongestRoute = 20;

} // namespace

// What the pilot remembers between frames: the objects it watches, the
// witch's motion as seen, the world's speed, its own finger.
struct Autopilot::Memory
{
    Scene* scene = nullptr;
    long long frames = 0;
    // A copy of the scene's fixed-step clock, to know in which frames the
    // witch moved, and so how fast she goes.
    float accumulator = 0.0f;
    bool releasePending = false;
    bool pressQueued = false; // a press goes into the coming frame
    Vec2 pressedAt;
    bool liftPending = false; // a press was read, but no physics step has lifted her yet

    SceneObject* witch = nullptr;
    SceneObject* tapControl = nullptr;
    const Image* energyBar = nullptr;
    std::vector<SceneObject*> chunks;
    std::vector<float> chunkX;

    bool seen = false;
    float y = 0.0f;
    float v = 0.0f;
    pilot::Scenery scenery;
    pilot::Plan plan;
    pilot::Outline outline = pilot::WitchOutline();
    pilot::Workspace room; // the search's reused storage

    // The route chosen last, and what the world showed when it was chosen.
    pilot::Route route;
    size_t routeFrame = 0; // frames flown since it was chosen
    float routeSpeed = 0.0f;
    std::vector<pilot::Sighting> sighted;
    std::vector<pilot::Sighting> seenNow;
};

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
    if (scene->Held())
    {
        // A paused run waits for its player: the pilot presses nothing, and
        // the held frames move nothing it counts.
        memory->frames = runtime.SceneFrames();
        if (memory->releasePending)
            Release();
        return;
    }
    Look();
    if (memory->releasePending)
    {
        Release();
        return;
    }
    if (memory->tapControl && memory->tapControl->ActiveInTree())
    {
        const Vec3 at = memory->tapControl->WorldPosition();
        Press(at.x, at.y);
        return;
    }
    if (!memory->witch || !memory->witch->ActiveInTree() || !memory->seen)
        return; // the run is over
    if (ShouldTap())
        Press(kTapPoint.x, kTapPoint.y);
}

// A new journey scene: finds what a player looks at.
void Autopilot::Meet()
{
    Memory& m = *memory;
    Scene& scene = *m.scene;
    m.frames = runtime.SceneFrames();
    m.accumulator = 0.0f;
    m.pressQueued = false;
    m.liftPending = false;
    m.seen = false;
    m.witch = scene.FindByName("Witch");
    m.tapControl = scene.FindByName("TapToStart");
    const SceneObject* bar = scene.FindByName("EnergyBar");
    m.energyBar = bar ? bar->Get<Image>() : nullptr;
    m.chunks.clear();
    m.chunkX.clear();
    for (int i = 1; i <= layout::kChunkCount; ++i)
        if (SceneObject* chunk = scene.FindByName("bg" + std::to_string(i)))
            m.chunks.push_back(chunk);
    m.scenery = {};
    for (SceneObject* o : scene.AllObjects())
    {
        const Image* image = o->Get<Image>();
        if (image && o->name == "TreeImage")
            m.scenery.trees.push_back(image);
        if (image && o->name == "BerryImage")
            m.scenery.berries.push_back(image);
    }
    m.plan = {};
    m.route = {};
    m.routeFrame = 0;
}

// Reads the screen after the frame that just ran.
void Autopilot::Look()
{
    Memory& m = *memory;
    const long long ran = runtime.SceneFrames() - m.frames;
    const float dt = runtime.GetClock().DeltaTime();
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
    m.frames = runtime.SceneFrames();
    m.routeFrame += static_cast<size_t>(std::max(ran, 0LL));
    if (dt > 0.0f)
        m.plan.frame = dt;
    LookAtWitch(steps);
    if (ran > 0)
    {
        // A press is read after its frame's physics steps and lifts her at
        // the next step, unless the misty ceiling holds her.
        if (m.pressQueued)
            m.liftPending = !pilot::HeldByCeiling(m.outline, m.y);
        else if (steps > 0)
            m.liftPending = false;
        m.pressQueued = false;
    }
    LookAtWorld(ran, dt);
}

void Autopilot::LookAtWitch(int steps)
{
    Memory& m = *memory;
    if (!m.witch || !m.witch->ActiveInTree())
        return;
    const Vec3 at = m.witch->WorldPosition();
    // Each physics step moves her by her speed over the step.
    if (m.seen && steps > 0)
        m.v = (at.y - m.y) / (static_cast<float>(steps) * kStep);
    m.scenery.witchX = at.x;
    m.y = at.y;
    m.seen = true;
}

// The world's speed from how far the chunks moved, and the energy bar.
void Autopilot::LookAtWorld(long long ran, float dt)
{
    Memory& m = *memory;
    if (ran > 0 && dt > 0.0f && m.chunkX.size() == m.chunks.size())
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
        if (count > 0)
            m.plan.speed = moved / static_cast<float>(count) / (dt * static_cast<float>(ran));
    }
    m.chunkX.clear();
    for (const SceneObject* chunk : m.chunks)
        m.chunkX.push_back(chunk->WorldPosition().x);
    if (m.energyBar)
        m.plan.energy = m.energyBar->FillAmount();
    const float screenAhead = kScreenRight + 1.0f - m.scenery.witchX;
    m.plan.lookAhead = m.plan.speed > 0.1f
                           ? std::clamp(screenAhead / m.plan.speed, kShortestLook, kLongestLook)
                           : kLongestLook;
}

// Flies on along the chosen route while it holds; chooses afresh when she
// strays from it, the world's speed changed, something new comes into the
// look-ahead, or the route would soon see less far than a fresh choice.
bool Autopilot::ShouldTap()
{
    Memory& m = *memory;
    constexpr float kStray = 1e-3f;
    constexpr float kSpeedChange = 0.01f;
    const size_t n = m.routeFrame;
    pilot::Sightings(m.scenery, m.outline, m.plan, m.seenNow);
    if (n > 0 && n < std::min(m.route.frames, kLongestRoute) &&
        std::abs(m.y - m.route.heights[n - 1]) <= kStray &&
        std::abs(m.plan.speed - m.routeSpeed) <= kSpeedChange * m.routeSpeed &&
        !pilot::SeesNew(m.sighted, m.seenNow))
        return m.route.presses[n];
    const pilot::Sight& sight = pilot::Survey(m.scenery, m.outline, m.plan, m.room);
    const pilot::Flight start = pilot::FlightAt(m.outline, m.y, m.v, m.accumulator, m.liftPending);
    m.routeFrame = 0;
    m.routeSpeed = m.plan.speed;
    std::swap(m.sighted, m.seenNow);
    return pilot::ChooseRoute(sight, m.outline, start, m.plan, m.room, m.route);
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
