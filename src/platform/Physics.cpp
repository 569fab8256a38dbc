#include "platform/Physics.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include <box2d/box2d.h>

#include "platform/Scene.h"
#include "platform/SceneObject.h"

namespace moonbrew
{

namespace
{

// A stand-alone collider gets a body of its own. Most stand on a static body,
// moved wherever code moves their object: static bodies cost the step nothing.
// Box2D reports contacts only where one of the two is dynamic, so of two
// colliders that can touch each other (a scrolling chunk and the limiter) one
// gets a dynamic body, heavy and without gravity, put back in place every step;
// in practice it stands where its object is, as a static shape would. It never
// sleeps: Box2D looks at no contact between a sleeping and a static body, and
// its static partners move without waking it.
constexpr float kProxyMass = 1.0e6f;

// Bodies moved by code within this of one shared displacement count as moved
// by it: put in place after the shift, they stay inside the broad phase's
// margin around their shapes, so it keeps them where they are filed.
constexpr float kSharedMoveTolerance = b2_aabbExtension / 10.0f;

bool SameMove(b2Vec2 a, b2Vec2 b)
{
    return std::abs(a.x - b.x) <= kSharedMoveTolerance && std::abs(a.y - b.y) <= kSharedMoveTolerance;
}

b2Vec2 ToB2(Vec2 v)
{
    return {v.x, v.y};
}

Collider* ColliderOf(b2Fixture* fixture)
{
    return reinterpret_cast<Collider*>(fixture->GetUserData().pointer);
}

bool IsProxy(b2Body* body)
{
    return body->GetUserData().pointer == 0;
}

// A child's place relative to its body is a difference of world positions,
// which rounds a little differently wherever the body is. Rebuilding the shape
// for that would end and begin its contacts again.
bool SameOffset(Vec3 a, Vec3 b)
{
    constexpr float kTolerance = 1e-4f;
    return std::abs(a.x - b.x) <= kTolerance && std::abs(a.y - b.y) <= kTolerance;
}

} // namespace

struct PhysicsWorld::Impl : public b2ContactListener
{
    b2World world{b2Vec2(0.0f, -9.81f)};
    std::vector<Body*> bodies;
    std::vector<Collider*> colliders;
    // The colliders SyncAll brings up to date, in the order they were
    // registered: the live ones and those whose fixture is still to be let go.
    // About half the journey's colliders wait inactive in its pools.
    std::vector<Collider*> listed;
    unsigned long long registrations = 0;
    std::vector<TriggerEvent> events;
    // A stand-alone collider with the filters it had when meetings were found.
    struct StandAlone
    {
        Collider* collider;
        std::uint16_t category;
        std::uint16_t mask;
        bool operator==(const StandAlone&) const = default;
    };
    std::vector<StandAlone> standAlone;
    std::vector<StandAlone> meetingKey;              // the list the meetings were last found for
    std::vector<int> partners;                       // scratch: each stand-alone collider's possible partners
    std::vector<std::pair<size_t, size_t>> meetings; // scratch: the pairs of those that can meet
    bool meetingsNew = true;                         // a collider came or went since
    bool meetingsDirty = true;
    unsigned long long meetingsVersion = 0;

    // Where each body belongs after a sync, in the order the bodies were
    // synced, and whether code moved it there since the last step; the places
    // are given to Box2D once every body is synced.
    struct Placement
    {
        b2Body* body;
        b2Vec2 to;
        bool moved;
    };
    // placements[0, placed) are this sync's, room made for every body and
    // listed collider at its start.
    std::vector<Placement> placements;
    size_t placed = 0;
    std::span<const Placement> Placed() const { return {placements.data(), placed}; }
    // The parent of the collider SyncAll placed last, and where it is.
    const SceneObject* lastParent = nullptr;
    SceneObject::Placement lastParentPlacement;
    // Whether every body's centre of mass is its origin, as last found.
    std::optional<bool> centred;

    Impl() { world.SetContactListener(this); }

    void BeginContact(b2Contact* contact) override { Queue(contact, true); }
    void EndContact(b2Contact* contact) override { Queue(contact, false); }

    void PreSolve(b2Contact* contact, const b2Manifold*) override
    {
        // Two stand-alone shapes never push each other.
        if (IsProxy(contact->GetFixtureA()->GetBody()) && IsProxy(contact->GetFixtureB()->GetBody()))
            contact->SetEnabled(false);
    }

    void Queue(b2Contact* contact, bool began)
    {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor())
            return;
        events.push_back({ColliderOf(fa), ColliderOf(fb), began});
    }

    void DestroyFixture(Collider& c)
    {
        if (c.fixture.value || c.proxy.value)
            centred.reset();
        if (c.fixture.value)
        {
            b2Body* owner = c.fixture.value->GetBody();
            owner->DestroyFixture(c.fixture.value);
            if (c.holder.value)
                c.holder.value->massDirty.value = true;
        }
        c.fixture.value = nullptr;
        c.holder.value = nullptr;
        if (c.proxy.value)
            world.DestroyBody(c.proxy.value);
        c.proxy.value = nullptr;
    }

    void DestroyBody(Body& b)
    {
        if (!b.body.value)
            return;
        for (Collider* c : colliders)
            if (c->holder.value == &b)
                DestroyFixture(*c);
        b.velocity = b.Velocity();
        centred.reset();
        world.DestroyBody(b.body.value);
        b.body.value = nullptr;
    }

    void SyncBody(Body& b)
    {
        const bool live = b.IsLive();
        if (!live)
        {
            if (b.body.value && b.body.value->IsEnabled())
            {
                b.velocity = b.Velocity();
                b.body.value->SetEnabled(false);
            }
            if (b.body.value)
                placements[placed++] = {b.body.value, b.body.value->GetPosition(), false};
            return;
        }
        const Vec3 pos = b.Object().WorldPosition();
        if (!b.body.value)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = ToB2(pos.XY());
            def.linearVelocity = ToB2(b.velocity);
            def.gravityScale = b.gravityScale;
            def.linearDamping = b.linearDrag;
            def.fixedRotation = true;
            def.bullet = false;
            def.userData.pointer = reinterpret_cast<uintptr_t>(&b);
            // Code sets velocities and moves bodies at any time, and neither
            // wakes a sleeping body: a body stays awake.
            def.allowSleep = false;
            b.body.value = world.CreateBody(&def);
            centred.reset();
            b.massDirty.value = true;
            b.syncedPosition.value = pos;
        }
        b2Body* body = b.body.value;
        if (!body->IsEnabled())
        {
            body->SetEnabled(true);
            body->SetLinearVelocity(ToB2(b.velocity));
        }
        const bool moved = pos.x != b.syncedPosition.value.x || pos.y != b.syncedPosition.value.y;
        placements[placed++] = {body, moved ? ToB2(pos.XY()) : body->GetPosition(), moved};
    }

    // The first live body on the collider's object or its nearest parent
    // with one. Bodies are few, so they are looked for among the registered
    // ones (in the order they were attached, as an object's own components
    // are) rather than among each object's components.
    Body* HolderFor(const Collider& c) const
    {
        for (const SceneObject* o = &c.Object(); o; o = o->Parent())
            for (Body* b : bodies)
                if (&b->Object() == o)
                {
                    if (b->IsLive())
                        return b;
                    break;
                }
        return nullptr;
    }

    // The holder changes only with the hierarchy: looked for again only when
    // the scene's hierarchy (now at `version`) changed since.
    Body* CachedHolder(Collider& c, unsigned long long version) const
    {
        if (c.ownerVersion.value != version)
        {
            c.owner.value = HolderFor(c);
            c.ownerVersion.value = version;
        }
        return c.owner.value;
    }

    // Which stand-alone colliders can touch one another, worked out again
    // whenever colliders come or go or the hierarchy changes. Box2D reports a
    // contact only where one of the two is dynamic, so of two that can meet,
    // the one with as many such partners as the other or more gets a dynamic
    // body: a limiter that many chunks scroll into is dynamic, the chunks stay
    // static, and every pair still has a dynamic side.
    void FindMeetings()
    {
        const unsigned long long version =
            colliders.empty() ? 0 : colliders.front()->GetScene().HierarchyVersion();
        if (!meetingsDirty && version == meetingsVersion)
            return;
        meetingsDirty = false;
        meetingsVersion = version;
        meetingKey.swap(standAlone);
        standAlone.clear();
        for (Collider* c : colliders)
            if (!CachedHolder(*c, version))
                standAlone.push_back({c, c->category, c->mask});
        // Most hierarchy changes (an object shown or hidden) leave the same
        // stand-alone colliders with the same filters, and so the same answer.
        if (!meetingsNew && standAlone == meetingKey)
            return;
        meetingsNew = false;
        for (Collider* c : colliders)
            c->meetsStandAlone.value = false;
        partners.assign(standAlone.size(), 0);
        meetings.clear();
        for (size_t i = 0; i < standAlone.size(); ++i)
            for (size_t j = i + 1; j < standAlone.size(); ++j)
            {
                const StandAlone& a = standAlone[i];
                const StandAlone& b = standAlone[j];
                if ((a.category & b.mask) && (b.category & a.mask))
                {
                    ++partners[i];
                    ++partners[j];
                    meetings.emplace_back(i, j);
                }
            }
        for (const auto& [i, j] : meetings)
        {
            if (partners[i] >= partners[j])
                standAlone[i].collider->meetsStandAlone.value = true;
            if (partners[j] >= partners[i])
                standAlone[j].collider->meetsStandAlone.value = true;
        }
    }

    void BuildShape(const Collider& c, Vec3 offset, Vec3 scale, b2FixtureDef& def, b2PolygonShape& poly,
                    b2CircleShape& circle) const
    {
        const Vec2 centre{offset.x + c.offset.x * scale.x, offset.y + c.offset.y * scale.y};
        switch (c.shape)
        {
        case ColliderShape::Box:
            poly.SetAsBox(std::max(0.005f, std::abs(c.size.x * scale.x) / 2),
                          std::max(0.005f, std::abs(c.size.y * scale.y) / 2), ToB2(centre), 0.0f);
            def.shape = &poly;
            break;
        case ColliderShape::Circle:
            circle.m_p = ToB2(centre);
            circle.m_radius = std::max(0.005f, c.radius * std::max(std::abs(scale.x), std::abs(scale.y)));
            def.shape = &circle;
            break;
        case ColliderShape::Polygon:
        {
            std::vector<b2Vec2> pts;
            for (Vec2 p : c.points)
                pts.push_back({offset.x + p.x * scale.x, offset.y + p.y * scale.y});
            const int count = std::min<int>(static_cast<int>(pts.size()), b2_maxPolygonVertices);
            if (count >= 3)
                poly.Set(pts.data(), count);
            else
                poly.SetAsBox(0.01f, 0.01f, ToB2(centre), 0.0f);
            def.shape = &poly;
            break;
        }
        }
    }

    // A fresh fixture (and, for a stand-alone collider, a body of its own)
    // for a collider whose holder, offset, scale or kind of body changed.
    // Kept apart from SyncCollider so the common case, nothing to rebuild,
    // stays a short call.
    void RebuildFixture(Collider& c, Body* holder, Vec3 here, Vec3 offset, Vec3 scale, bool dynamicProxy)
    {
        DestroyFixture(c);
        centred.reset();
        b2Body* target = holder ? holder->body.value : nullptr;
        if (!target)
        {
            b2BodyDef def;
            def.type = dynamicProxy ? b2_dynamicBody : b2_staticBody;
            def.position = ToB2(here.XY());
            def.gravityScale = 0.0f;
            def.fixedRotation = true;
            def.allowSleep = false;
            c.proxy.value = world.CreateBody(&def);
            target = c.proxy.value;
            c.proxyPosition.value = here;
        }
        b2FixtureDef def;
        b2PolygonShape poly;
        b2CircleShape circle;
        BuildShape(c, offset, scale, def, poly, circle);
        def.isSensor = c.isTrigger;
        def.density = 1.0f;
        def.friction = 0.0f;
        def.filter.categoryBits = c.category;
        def.filter.maskBits = c.mask;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
        c.fixture.value = target->CreateFixture(&def);
        c.holder.value = holder;
        c.builtOffset.value = offset;
        c.builtScale.value = scale;
        if (holder)
            holder->massDirty.value = true;
        else if (dynamicProxy)
            SetMass(target, kProxyMass);
    }

    // An object's world placement during SyncAll, when no object moves:
    // colliders that follow one another mostly share a parent (the pieces of
    // one chunk), whose placement is then worked out once for all of them.
    SceneObject::Placement PlacementOf(const SceneObject& o)
    {
        const SceneObject* parent = o.Parent();
        if (!parent)
            return o.WorldPlacement();
        if (parent != lastParent)
        {
            lastParent = parent;
            lastParentPlacement = parent->WorldPlacement();
        }
        return o.PlacedUnder(lastParentPlacement);
    }

    void SyncCollider(Collider& c)
    {
        if (!c.IsLive())
        {
            DestroyFixture(c);
            return;
        }
        Body* holder = CachedHolder(c, meetingsVersion);
        const SceneObject::Placement placement = PlacementOf(c.Object());
        const bool dynamicProxy = c.meetsStandAlone.value;
        if (holder)
        {
            SyncHeldCollider(c, *holder, placement, dynamicProxy);
            return;
        }
        // Built without a holder, it stands on a body of its own (its proxy),
        // at no offset.
        if (!c.fixture.value || c.holder.value || c.builtScale.value != placement.scale ||
            (c.proxy.value->GetType() == b2_dynamicBody) != dynamicProxy)
            RebuildFixture(c, nullptr, placement.position, {}, placement.scale, dynamicProxy);
        PlaceProxy(c, placement.position);
    }

    // A collider on a body's object or below it: a shape of that body. The
    // holder is live, so SyncAll has given it its Box2D body already, and the
    // fixture stands on that body, never on a proxy.
    void SyncHeldCollider(Collider& c, Body& holder, const SceneObject::Placement& placement,
                          bool dynamicProxy)
    {
        const Vec3 offset = placement.position - holder.Object().WorldPosition();
        if (!c.fixture.value || c.holder.value != &holder || !SameOffset(c.builtOffset.value, offset) ||
            c.builtScale.value != placement.scale)
            RebuildFixture(c, &holder, placement.position, offset, placement.scale, dynamicProxy);
    }

    void PlaceProxy(Collider& c, Vec3 here)
    {
        b2Body* proxy = c.proxy.value;
        const bool moved = here.x != c.proxyPosition.value.x || here.y != c.proxyPosition.value.y;
        placements[placed++] = {proxy, moved ? ToB2(here.XY()) : proxy->GetPosition(), moved};
        c.proxyPosition.value = here;
        if (proxy->GetType() == b2_dynamicBody)
            proxy->SetLinearVelocity({0.0f, 0.0f});
    }

    // Bodies and colliders take their objects' places, and come or go with
    // their objects' activity. FindMeetings leaves meetingsVersion at the
    // scene's hierarchy version.
    void SyncAll()
    {
        if (placements.size() < bodies.size() + listed.size())
            placements.resize(bodies.size() + listed.size());
        FindMeetings();
        for (Body* b : bodies)
            SyncBody(*b);
        lastParent = nullptr;
        size_t kept = 0;
        for (Collider* c : listed)
        {
            SyncCollider(*c);
            if (c->live.value || c->fixture.value)
                listed[kept++] = c;
            else
                c->listed.value = false;
        }
        listed.resize(kept);
        lastParent = nullptr;
        Place();
    }

    // The displacement most of the moved bodies share, and how many share it
    // (a majority vote, then a count).
    std::pair<b2Vec2, int> SharedMove() const
    {
        b2Vec2 candidate{0.0f, 0.0f};
        int votes = 0;
        for (const Placement& p : Placed())
            if (p.moved)
            {
                const b2Vec2 move = p.to - p.body->GetPosition();
                if (votes == 0)
                    candidate = move;
                votes += SameMove(move, candidate) ? 1 : -1;
            }
        int sharing = 0;
        for (const Placement& p : Placed())
            sharing += p.moved && SameMove(p.to - p.body->GetPosition(), candidate) ? 1 : 0;
        return {candidate, sharing};
    }

    // Box2D files each shape in its broad phase with a small margin; a body
    // moved further (by SetTransform, which knows no velocity) is taken out
    // and filed again, and then paired afresh. When most bodies move by one
    // displacement, as a scrolling world does, the whole world is shifted by
    // it instead, which moves every body and every filed box without
    // re-filing; then every body is put exactly where it belongs. The shifted
    // ones land within their margins (most of them exactly in place already,
    // and those are left alone), and only the few others are filed again.
    // Positions, velocities and contacts end as with SetTransform alone; only
    // the order in which Box2D reports several contacts of one step may
    // differ, since it follows how the broad phase filed the shapes.
    void Place()
    {
        const auto [move, sharing] = SharedMove();
        const int bodyCount = world.GetBodyCount();
        const bool shift = sharing > bodyCount - sharing && static_cast<int>(placed) == bodyCount &&
                           std::max(std::abs(move.x), std::abs(move.y)) > kSharedMoveTolerance &&
                           CentredBodies();
        if (shift)
        {
            world.ShiftOrigin(-move);
            for (const Placement& p : Placed())
                PutBack(p);
        }
        else
            for (const Placement& p : Placed())
                if (p.moved)
                    p.body->SetTransform(p.to, 0.0f);
        placed = 0;
    }

    // After a shift: a body that landed exactly in place keeps its filed boxes
    // as they are (its centre moved with it, since it equals its position).
    static void PutBack(const Placement& p)
    {
        const b2Vec2 at = p.body->GetPosition();
        if (at.x != p.to.x || at.y != p.to.y)
            p.body->SetTransform(p.to, 0.0f);
    }

    // SetTransform puts a body's centre of mass at its position turned by its
    // angle: exact only where that centre is the body's origin, as it is for
    // every body here (masses are set centred, and bodies never rotate).
    // Only fixtures and masses move a body's centre (a body never turns, see
    // Body), so the answer is kept until one of those changes.
    bool CentredBodies()
    {
        if (!centred)
        {
            centred = true;
            for (b2Body* b = world.GetBodyList(); b; b = b->GetNext())
            {
                const b2Vec2 centre = b->GetLocalCenter();
                if (centre.x != 0.0f || centre.y != 0.0f || b->GetAngle() != 0.0f)
                    centred = false;
            }
        }
        return *centred;
    }

    void SetMass(b2Body* body, float mass)
    {
        centred.reset();
        b2MassData data;
        data.mass = std::max(mass, 0.0001f);
        data.center = {0.0f, 0.0f};
        data.I = 1.0f;
        body->SetMassData(&data);
    }
};

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec2 PhysicsWorld::Gravity() const
{
    const b2Vec2 g = impl->world.GetGravity();
    return {g.x, g.y};
}

void PhysicsWorld::Register(Body& body)
{
    impl->meetingsDirty = impl->meetingsNew = true;
    impl->bodies.push_back(&body);
}

void PhysicsWorld::Unregister(Body& body)
{
    impl->meetingsDirty = impl->meetingsNew = true;
    impl->DestroyBody(body);
    std::erase(impl->bodies, &body);
}

void PhysicsWorld::Register(Collider& collider)
{
    impl->meetingsDirty = impl->meetingsNew = true;
    impl->colliders.push_back(&collider);
    collider.registered.value = ++impl->registrations;
}

void PhysicsWorld::Unregister(Collider& collider)
{
    impl->meetingsDirty = impl->meetingsNew = true;
    impl->DestroyFixture(collider);
    std::erase(impl->colliders, &collider);
    if (collider.listed.value)
        std::erase(impl->listed, &collider);
    std::erase_if(impl->events, [&](const TriggerEvent& e) { return e.a == &collider || e.b == &collider; });
}

void PhysicsWorld::Step(float seconds)
{
    impl->SyncAll();
    for (Body* b : impl->bodies)
    {
        if (b->body.value && b->massDirty.value)
        {
            impl->SetMass(b->body.value, b->mass);
            b->massDirty.value = false;
        }
    }
    impl->world.Step(seconds, 8, 3);
    for (Body* b : impl->bodies)
    {
        if (!b->body.value || !b->body.value->IsEnabled())
            continue;
        const b2Vec2 p = b->body.value->GetPosition();
        SceneObject& o = b->Object();
        const Vec3 old = o.WorldPosition();
        o.SetWorldPosition({p.x, p.y, old.z});
        b->syncedPosition.value = o.WorldPosition();
    }
}

void PhysicsWorld::LiveChanged(Collider& collider, bool live)
{
    collider.live.value = live;
    if (!live || collider.listed.value)
        return;
    collider.listed.value = true;
    auto& listed = impl->listed;
    const auto at =
        std::lower_bound(listed.begin(), listed.end(), collider.registered.value,
                         [](const Collider* c, unsigned long long n) { return c->registered.value < n; });
    listed.insert(at, &collider);
}

std::vector<TriggerEvent> PhysicsWorld::TakeEvents()
{
    std::vector<TriggerEvent> out;
    out.swap(impl->events);
    return out;
}

std::vector<Collider*> PhysicsWorld::CollidersAt(Vec2 worldPoint) const
{
    // The shapes stand where they were at the last step; bring them to where
    // their objects are now. A press can come in a scene's first frame, before
    // any step, or just after code moved an object.
    impl->SyncAll();
    std::vector<Collider*> hits;
    for (Collider* c : impl->listed)
        if (c->Contains(worldPoint))
            hits.push_back(c);
    return hits;
}

// Body

Vec2 Body::Velocity() const
{
    if (body.value && body.value->IsEnabled())
    {
        const b2Vec2 v = body.value->GetLinearVelocity();
        return {v.x, v.y};
    }
    return velocity;
}

void Body::SetVelocity(Vec2 v)
{
    velocity = v;
    if (body.value)
        body.value->SetLinearVelocity(ToB2(v));
}

void Body::SetGravityScale(float scale)
{
    gravityScale = scale;
    if (body.value)
        body.value->SetGravityScale(scale);
}

void Body::SetLinearDrag(float drag)
{
    linearDrag = drag;
    if (body.value)
        body.value->SetLinearDamping(drag);
}

void Body::SetMass(float m)
{
    mass = m;
    massDirty.value = true;
}

void Body::AddImpulse(Vec2 impulse)
{
    // By our own mass, not Box2D's: a mass set since the last step reaches
    // the Box2D body only at the next one.
    SetVelocity(Velocity() + impulse * (1.0f / std::max(mass, 0.0001f)));
}

void Body::Attached()
{
    if (!Object().IsTemplate())
        GetScene().Physics().Register(*this);
}

void Body::Detaching()
{
    if (!Object().IsTemplate())
        GetScene().Physics().Unregister(*this);
}

// Collider

Collider Collider::Box(Vec2 size, Vec2 offset)
{
    Collider c;
    c.shape = ColliderShape::Box;
    c.size = size;
    c.offset = offset;
    return c;
}

Collider Collider::Circle(float radius, Vec2 offset)
{
    Collider c;
    c.shape = ColliderShape::Circle;
    c.radius = radius;
    c.offset = offset;
    return c;
}

Collider Collider::Polygon(std::vector<Vec2> points)
{
    Collider c;
    c.shape = ColliderShape::Polygon;
    c.points = std::move(points);
    return c;
}

bool Collider::Contains(Vec2 worldPoint) const
{
    return fixture.value && IsLive() && fixture.value->TestPoint(ToB2(worldPoint));
}

void Collider::Attached()
{
    if (!Object().IsTemplate())
        GetScene().Physics().Register(*this);
}

void Collider::LiveChanged(bool live)
{
    if (!Object().IsTemplate())
        GetScene().Physics().LiveChanged(*this, live);
}

void Collider::Detaching()
{
    if (!Object().IsTemplate())
        GetScene().Physics().Unregister(*this);
}

} // namespace moonbrew
