#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/Component.h"
#include "platform/Math.h"

class b2Body;
class b2Fixture;

namespace moonbrew
{

class Collider;
class PhysicsWorld;

// A 2D body moved by the physics step: gravity, velocity, drag, impulses.
// Units: world units, seconds, mass units; gravity pulls 9.81 units/s^2 down.
// Bodies never rotate. Code may move a body's object; the body follows.
class Body : public Cloneable<Body>
{
public:
    const char* TypeName() const override { return "Body"; }

    Vec2 Velocity() const;
    void SetVelocity(Vec2 velocity);
    float GravityScale() const { return gravityScale; }
    void SetGravityScale(float scale);
    float LinearDrag() const { return linearDrag; }
    void SetLinearDrag(float drag);
    float Mass() const { return mass; }
    void SetMass(float m);
    // An instant change of momentum: the velocity changes by impulse / mass.
    void AddImpulse(Vec2 impulse);

private:
    friend class PhysicsWorld;
    void Attached() override;
    void Detaching() override;

    Vec2 velocity;
    float gravityScale = 1.0f;
    float linearDrag = 0.0f;
    float mass = 1.0f;
    RuntimeHandle<b2Body*> body;
    RuntimeHandle<Vec3> syncedPosition;
    RuntimeHandle<bool> massDirty;
};

enum class ColliderShape
{
    Box,
    Circle,
    Polygon
};

// A shape on an object, part of the body on that object or on its nearest
// parent, or standing on its own when there is none (it then follows its
// object wherever code moves it). A trigger reports contacts and blocks
// nothing. Contacts between two colliders happen only when each one's
// category is in the other's mask.
class Collider : public Cloneable<Collider>
{
public:
    const char* TypeName() const override { return "Collider"; }

    static Collider Box(Vec2 size, Vec2 offset = {});
    static Collider Circle(float radius, Vec2 offset = {});
    // A convex polygon of 3 to 8 points, counter-clockwise, in the object's units.
    static Collider Polygon(std::vector<Vec2> points);

    ColliderShape shape = ColliderShape::Box;
    Vec2 size{1.0f, 1.0f};
    Vec2 offset;
    float radius = 0.5f;
    std::vector<Vec2> points;
    bool isTrigger = false;
    std::uint16_t category = 1;
    std::uint16_t mask = 0xFFFF;

    // Whether a world point lies inside the shape (live colliders only).
    bool Contains(Vec2 worldPoint) const;

private:
    friend class PhysicsWorld;
    void Attached() override;
    void LiveChanged(bool live) override;
    void Detaching() override;

    RuntimeHandle<b2Fixture*> fixture;
    RuntimeHandle<b2Body*> proxy; // own body when no parent body holds it
    RuntimeHandle<Body*> holder;  // the body whose b2Body carries the fixture
    RuntimeHandle<Vec3> builtOffset;
    RuntimeHandle<Vec3> builtScale;
    RuntimeHandle<Vec3> proxyPosition;
    // The body this collider belongs to, as last found in the hierarchy, and
    // the scene's hierarchy version it was found at (0: not yet looked for).
    RuntimeHandle<Body*> owner;
    RuntimeHandle<unsigned long long> ownerVersion;
    // A stand-alone collider that can touch another stand-alone one, and has
    // as many such partners as one of those or more: it gets a dynamic body.
    RuntimeHandle<bool> meetsStandAlone;
    // The order it was registered in, and whether it is on the physics
    // world's list of colliders to bring up to date (live, or not yet let go).
    RuntimeHandle<unsigned long long> registered;
    RuntimeHandle<bool> live;
    RuntimeHandle<bool> listed;
};

struct TriggerEvent
{
    Collider* a;
    Collider* b;
    bool began;
};

// The physics of one scene, on Box2D.
class PhysicsWorld
{
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // One fixed step: bodies and colliders take their objects' places, the
    // world advances, objects take their bodies' places. Trigger contacts that
    // began or ended are queued for TakeEvents.
    void Step(float seconds);
    std::vector<TriggerEvent> TakeEvents();

    // The live colliders that contain a world point.
    std::vector<Collider*> CollidersAt(Vec2 worldPoint) const;

    Vec2 Gravity() const;

private:
    friend class Body;
    friend class Collider;
    struct Impl;
    std::unique_ptr<Impl> impl;

    void Register(Body& body);
    void Unregister(Body& body);
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void LiveChanged(Collider& collider, bool live);
};

} // namespace moonbrew
