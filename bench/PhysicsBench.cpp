// What a journey frame and its physics cost over Box2D itself. A journey
// flies with the autopilot at the controls; each frame, the same bodies in a
// bare Box2D world built here take the places the game's colliders took and
// step as often as the game's physics did. Counters: "frame_ratio" is a game
// frame (without the autopilot's choice) over the bare world's frame, and
// "step_ratio" the game's physics step over the bare step, the game's measured
// in a second journey scene whose objects are put where the flying one's are.

#include <box2d/box2d.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GameRuntime.h"
#include "autopilot/Autopilot.h"
#include "platform/Clock.h"
#include "platform/HeadlessDriver.h"
#include "platform/Physics.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "shell/SceneLoading.h"

namespace moonbrew
{
namespace
{

double Seconds(double from, double to)
{
    return to - from;
}

// A journey scene in a headless runtime of its own.
struct Journey : bench::GameRuntime
{
    Journey()
    {
        runtime->Boot(scenes::kJourney);
        for (SceneObject* o : runtime->ActiveScene()->AllObjects())
            if (o->Get<Collider>())
                shaped.push_back(o);
    }
    Scene& Active() { return *runtime->ActiveScene(); }

    // The objects with colliders, in hierarchy order.
    std::vector<SceneObject*> shaped;
};

// Where one object with colliders stands after a frame.
struct Place
{
    Vec3 at;
    bool active;
    Vec2 velocity;
};

// The journey's bodies in a bare Box2D world, as one would set them up by
// hand: the witch dynamic and awake, every stand-alone trigger on a static
// body moved where its object goes, except the limiter that the chunks'
// recycling boxes must meet, which is dynamic, without gravity, and awake.
// Since the forest scrolls, each frame shifts the world by the forest's move
// and then puts every body exactly in place.
class BareWorld
{
public:
    explicit BareWorld(const std::vector<SceneObject*>& shaped)
    {
        for (const SceneObject* o : shaped)
        {
            const Body* own = o->Get<Body>();
            const Collider* first = o->Get<Collider>();
            const bool meetsStandAlone = !own && MeetsMoreStandAlone(*first, shaped);
            b2BodyDef def;
            def.type = own || meetsStandAlone ? b2_dynamicBody : b2_staticBody;
            def.allowSleep = false;
            def.position = {o->WorldPosition().x, o->WorldPosition().y};
            def.fixedRotation = true;
            def.gravityScale = own ? 1.0f : 0.0f;
            b2Body* body = world.CreateBody(&def);
            for (const Collider* c : o->GetAll<Collider>())
                AddShape(*body, *c, o->WorldScale());
            if (own)
            {
                b2MassData mass{own->Mass(), {0.0f, 0.0f}, 1.0f};
                body->SetMassData(&mass);
            }
            body->SetEnabled(o->ActiveInTree());
            bodies.push_back(body);
            places.push_back({o->WorldPosition(), o->ActiveInTree(), {}});
        }
        world.SetContactListener(&listener);
    }

    // The bodies take their new places (only those that moved are touched,
    // as a program that moves them itself would; when most moved with the
    // forest, by shifting the world first), then the world steps.
    void Frame(const std::vector<Place>& now, int steps)
    {
        b2Vec2 scroll{0.0f, 0.0f};
        int scrolled = 0;
        for (size_t i = 0; i < bodies.size(); ++i)
            if (Moved(now[i], places[i]))
            {
                const b2Vec2 move{now[i].at.x - places[i].at.x, now[i].at.y - places[i].at.y};
                if (scrolled == 0)
                    scroll = move;
                scrolled += Near(move, scroll) ? 1 : 0;
            }
        const bool shift = 2 * scrolled > static_cast<int>(bodies.size()) && !Near(scroll, {0.0f, 0.0f});
        if (shift)
            world.ShiftOrigin(-scroll);
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            b2Body* body = bodies[i];
            const Place& p = now[i];
            if (p.active != places[i].active)
                body->SetEnabled(p.active);
            const b2Vec2 at = body->GetPosition();
            if (shift ? at.x != p.at.x || at.y != p.at.y : Moved(p, places[i]))
                body->SetTransform({p.at.x, p.at.y}, 0.0f);
            if (body->GetType() == b2_dynamicBody && body->GetGravityScale() > 0.0f)
                body->SetLinearVelocity({p.velocity.x, p.velocity.y});
            places[i] = p;
        }
        for (int s = 0; s < steps; ++s)
            world.Step(Clock::kPhysicsStep, 8, 3);
        benchmark::DoNotOptimize(listener.contacts);
    }

private:
    static bool Moved(const Place& now, const Place& before)
    {
        return now.at.x != before.at.x || now.at.y != before.at.y;
    }

    static bool Near(b2Vec2 a, b2Vec2 b)
    {
        return std::abs(a.x - b.x) <= 0.01f && std::abs(a.y - b.y) <= 0.01f;
    }

    static bool Meet(const Collider& a, const Collider& b)
    {
        return (a.category & b.mask) && (b.category & a.mask);
    }

    static int StandAlonePartners(const SceneObject& o, const std::vector<SceneObject*>& shaped)
    {
        int partners = 0;
        for (const SceneObject* other : shaped)
            if (!other->Get<Body>() && other != &o && Meet(*o.Get<Collider>(), *other->Get<Collider>()))
                ++partners;
        return partners;
    }

    // Whether the collider meets a stand-alone one with no more partners than it has.
    static bool MeetsMoreStandAlone(const Collider& c, const std::vector<SceneObject*>& shaped)
    {
        const int mine = StandAlonePartners(c.Object(), shaped);
        for (const SceneObject* o : shaped)
            if (!o->Get<Body>() && o != &c.Object() && Meet(c, *o->Get<Collider>()) &&
                StandAlonePartners(*o, shaped) <= mine)
                return true;
        return false;
    }

    static void AddShape(b2Body& body, const Collider& c, Vec3 scale)
    {
        b2PolygonShape poly;
        b2CircleShape circle;
        b2FixtureDef def;
        switch (c.shape)
        {
        case ColliderShape::Box:
            poly.SetAsBox(c.size.x * scale.x / 2, c.size.y * scale.y / 2,
                          {c.offset.x * scale.x, c.offset.y * scale.y}, 0.0f);
            def.shape = &poly;
            break;
        case ColliderShape::Circle:
            circle.m_p = {c.offset.x * scale.x, c.offset.y * scale.y};
            circle.m_radius = c.radius * scale.x;
            def.shape = &circle;
            break;
        case ColliderShape::Polygon:
        {
            std::vector<b2Vec2> points;
            for (const Vec2 p : c.points)
                points.push_back({p.x * scale.x, p.y * scale.y});
            poly.Set(points.data(), static_cast<int32>(points.size()));
            def.shape = &poly;
            break;
        }
        }
        def.isSensor = c.isTrigger;
        def.density = 1.0f;
        def.friction = 0.0f;
        def.filter.categoryBits = c.category;
        def.filter.maskBits = c.mask;
        body.CreateFixture(&def);
    }

    struct Listener : b2ContactListener
    {
        void BeginContact(b2Contact*) override { ++contacts; }
        void EndContact(b2Contact*) override { ++contacts; }
        long long contacts = 0;
    };

    b2World world{b2Vec2(0.0f, -9.81f)};
    Listener listener;
    std::vector<b2Body*> bodies;
    std::vector<Place> places;
};

void JourneyFrameAgainstBareBox2D(benchmark::State& state)
{
    Journey flying;
    Journey mirror;
    Autopilot pilot(*flying.runtime);
    BareWorld bare(mirror.shaped);
    std::vector<Place> places(flying.shaped.size());
    SceneObject* witch = flying.Active().FindByName("Witch");
    float accumulator = 0.0f;
    double gameFrames = 0.0, gameSteps = 0.0, bareFrames = 0.0;
    long long frames = 0, steps = 0;
    for (auto _ : state)
    {
        pilot.BeforeFrame();
        const auto t0 = bench::ThreadSeconds();
        flying.runtime->Frame(HeadlessDriver::kFrame);
        const auto t1 = bench::ThreadSeconds();
        // A window's renderer builds the screen's draw order after every frame,
        // and a tap in the next one finds it made; without a renderer here, the
        // autopilot's taps would rebuild it inside the frame.
        benchmark::DoNotOptimize(flying.Active().ScreenDrawOrder().size());

        int n = 0;
        for (accumulator += HeadlessDriver::kFrame; accumulator >= Clock::kPhysicsStep;
             accumulator -= Clock::kPhysicsStep)
            ++n;
        for (size_t i = 0; i < places.size(); ++i)
        {
            const SceneObject* o = flying.shaped[i];
            const Body* body = o->Get<Body>();
            places[i] = {o->WorldPosition(), o->ActiveInTree(), body ? body->Velocity() : Vec2{}};
            SceneObject* m = mirror.shaped[i];
            m->SetActive(places[i].active);
            m->SetWorldPosition(places[i].at);
            if (Body* mb = m->Get<Body>())
                mb->SetVelocity(places[i].velocity);
        }
        PhysicsWorld& physics = mirror.Active().Physics();
        const auto t2 = bench::ThreadSeconds();
        for (int s = 0; s < n; ++s)
            physics.Step(Clock::kPhysicsStep);
        const auto t3 = bench::ThreadSeconds();
        benchmark::DoNotOptimize(physics.TakeEvents());

        const auto t4 = bench::ThreadSeconds();
        bare.Frame(places, n);
        const auto t5 = bench::ThreadSeconds();

        gameFrames += Seconds(t0, t1);
        gameSteps += Seconds(t2, t3);
        bareFrames += Seconds(t4, t5);
        state.SetIterationTime(Seconds(t0, t1));
        ++frames;
        steps += n;
        if (!witch->ActiveInTree())
        {
            state.SkipWithError("the autopilot crashed: the flight is no longer a flight");
            break;
        }
    }
    const double perFrame = 1e6 / static_cast<double>(frames);
    state.counters["game_frame_us"] = gameFrames * perFrame;
    state.counters["bare_frame_us"] = bareFrames * perFrame;
    state.counters["frame_ratio"] = gameFrames / bareFrames;
    state.counters["step_ratio"] = gameSteps / bareFrames;
    state.counters["steps_per_frame"] = static_cast<double>(steps) / static_cast<double>(frames);
}
// 50 seconds of flight: the autopilot is past the start and the world is fast.
BENCHMARK(JourneyFrameAgainstBareBox2D)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moonbrew
