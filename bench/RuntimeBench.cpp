/*
 * Times Runtime::Frame on a headless scene of drifting bodies. The scene is registered, booted and
 * warmed up before the timed loop starts, so its setup stays out of the result. In the frames,
 * Drifter turns its body round from the physics step, while a few routines keep changing image
 * fills.
 */
#include "platform/AudioDevice.h"
#include "platform/AudioLibrary.h"
#include "platform/Behaviour.h"
#include "platform/HeadlessDriver.h"
#include "platform/Log.h"
#include "platform/Physics.h"
#include "platform/PreferenceStore.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/Runtime.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

namespace moonbrew
{
namespace
{

// Drifts about a 16 x 8 box, turning back at its edges, and pulses its image
// from a routine: the kind of work a scene's objects do every frame.
class Drifter : public Cloneable<Drifter, Behaviour>
{
public:
    const char* TypeName() const override { return "Drifter"; }

    void OnStart() override
    {
        body = Object().Get<Body>();
        body->SetVelocity({Rand().Range(-30, 31) / 10.0f, Rand().Range(-30, 31) / 10.0f});
    }
    void OnPhysicsStep() override
    {
        const Vec3 p = Object().WorldPosition();
        Vec2 v = body->Velocity();
        // Turns back only while still heading outward. At x = 8.1 with v.x = 2 the product is
        // positive and v.x becomes -2; if the next step still finds the body outside, the product
        // is negative and it keeps going in. Without the sign test it would flip on each step and
        // stick at the edge.
        if (std::abs(p.x) > 8.0f && p.x * v.x > 0)
            v.x = -v.x;
        if (std::abs(p.y) > 4.0f && p.y * v.y > 0)
            v.y = -v.y;
        body->SetVelocity(v);
    }
    void OnFrame() override { ++frames; }
    void OnTriggerBegin(Collider&) override { ++contacts; }

    Body* body = nullptr;
    int frames = 0;
    int contacts = 0;
};

Routine Pulse(Image* image)
{
    // Has no end of its own: each co_await hands control back, so the loop does not block the
    // frame.
    for (;;)
    {
        image->SetFillAmount(0.25f);
        co_await WaitSeconds(0.1f);
        image->SetFillAmount(1.0f);
        co_await WaitFrame{};
    }
}

void BuildDrifters(Scene& s, int count)
{
    // Hosts all the pulse routines, even those that change another drifter's image.
    Drifter* first = nullptr;
    for (int i = 0; i < count; ++i)
    {
        SceneObject& o = s.Create("Drifter" + std::to_string(i));
        // A grid of 11 columns and 9 rows inside the box: i = 25 is column 3, row 2, at (-3.0,
        // -1.9). From i = 99 the places repeat, so a larger count starts with bodies on top of
        // each other.
        o.localPosition = {-7.5f + 1.5f * static_cast<float>(i % 11),
                           -3.5f + 0.8f * static_cast<float>(i / 11 % 9), 0};
        o.Add<Image>(Sprite{"berry"}, Vec2{0.6f, 0.6f});
        Body& body = o.Add<Body>();
        body.SetGravityScale(0.0f);
        o.Add<Collider>(Collider::Circle(0.3f)).isTrigger = i % 2 == 0;
        Drifter& d = o.Add<Drifter>();
        if (!first)
            first = &d;
    }
    // A few routines, as a scene's controllers run.
    for (int i = 0; i < 4 && i < count; ++i)
        first->StartRoutine(Pulse(s.FindByName("Drifter" + std::to_string(i))->Get<Image>()));
}

// One frame of 1/60 s of a headless scene; reported in microseconds a frame.
void HeadlessFrameOfDriftingBodies(benchmark::State& state)
{
    Log log;
    log.SetEchoToStderr(false);
    const auto prefs = PreferenceStore::InMemory(log);
    AudioLibrary audio;
    SilentAudioDevice device;
    Runtime runtime(log, *prefs, audio, device, 42);
    const int count = static_cast<int>(state.range(0));
    runtime.Loader().Register(0, [count](Scene& s) { BuildDrifters(s, count); });
    runtime.Boot(0);
    // Sixty untimed frames, one second of scene time, keep first-frame work out of the
    // measurement.
    for (int i = 0; i < 60; ++i)
        runtime.Frame(HeadlessDriver::kFrame);

    for (auto _ : state)
        runtime.Frame(HeadlessDriver::kFrame);

    state.counters["objects"] = static_cast<double>(count);
}
BENCHMARK(HeadlessFrameOfDriftingBodies)->Arg(100)->Arg(25)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace moonbrew
