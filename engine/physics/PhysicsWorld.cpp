#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/detail/ContactHooks.h"
#include "engine/physics/detail/PhysicsWorldImpl.h"

namespace engine {

using detail::BodyEntry;
using detail::BodyOf;
using detail::Bt;
using detail::ColliderEntry;
using detail::En;
using detail::Finite;
using detail::Pose;
using detail::SamePose;
using detail::StandaloneOf;

namespace detail {

btTransform Pose(Vector3 p, Quaternion q)
{
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) q = Quaternion::identity;
    return btTransform(Bt(q.normalized()), Bt(p));
}

ColliderEntry* EntryOfChild(const btCollisionObject* o, int childIndex)
{
    if (ColliderEntry* e = StandaloneOf(o)) return e;
    const BodyEntry* b = BodyOf(o);
    if (!b) return nullptr;
    const btCollisionShape* s = o->getCollisionShape();
    if (s && s->isCompound()) {
        if (childIndex < 0 || size_t(childIndex) >= b->children.size()) return nullptr;
        return b->children[size_t(childIndex)];
    }
    // A body of one collider wears that collider's shape; one of none, an empty shape.
    return b->children.size() == 1 && s == b->children[0]->shape ? b->children[0] : nullptr;
}

bool ShapeKey::operator==(const ShapeKey& o) const
{
    // Bit for bit, as the dimensions are sane (finite) here.
    const ColliderGeometry &a = geometry, &b = o.geometry;
    return a.kind == b.kind && Same(a.halfExtents, b.halfExtents) && a.radius == b.radius &&
           a.halfCylinder == b.halfCylinder && a.axis == b.axis && layer == o.layer;
}

size_t ShapeKeyHash::operator()(const ShapeKey& k) const
{
    const ColliderGeometry& g = k.geometry;
    uint64_t h = uint64_t(g.kind) * 31 + uint64_t(k.layer) * 131 + uint64_t(g.axis);
    for (float f : {g.halfExtents.x, g.halfExtents.y, g.halfExtents.z, g.radius, g.halfCylinder})
        h = (h ^ std::bit_cast<uint32_t>(f)) * 0x100000001B3ull;
    return size_t(h);
}

namespace {
// Bullet keeps a box's margin inside the box; a thin box needs a thinner one.
float BoxMargin(const btVector3& halfExtents)
{
    return std::min(0.04f, 0.1f * std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()}));
}
} // namespace

ColliderGeometry Sane(ColliderGeometry g)
{
    // A broken transform or field must not reach Bullet as a NaN or infinite size.
    auto sane = [](float v) { return std::isfinite(v) ? std::min(v, 1e6f) : 1e-4f; };
    g.halfExtents = {sane(g.halfExtents.x), sane(g.halfExtents.y), sane(g.halfExtents.z)};
    g.radius = sane(g.radius);
    g.halfCylinder = sane(g.halfCylinder);
    return g;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& raw)
{
    const ColliderGeometry g = Sane(raw);
    std::unique_ptr<btCollisionShape> shape;
    switch (g.kind) {
    case ColliderGeometry::Kind::Box: {
        const btVector3 half(std::max(g.halfExtents.x, 1e-4f), std::max(g.halfExtents.y, 1e-4f),
                             std::max(g.halfExtents.z, 1e-4f));
        auto box = std::make_unique<btBoxShape>(half);
        box->setMargin(BoxMargin(half));
        shape = std::move(box);
        break;
    }
    case ColliderGeometry::Kind::Sphere:
        shape = std::make_unique<btSphereShape>(std::max(g.radius, 1e-4f));
        break;
    case ColliderGeometry::Kind::Capsule: {
        const float r = std::max(g.radius, 1e-4f);
        const float h = 2.0f * g.halfCylinder;
        if (h < 1e-5f) shape = std::make_unique<btSphereShape>(r);
        else if (g.axis == 0) shape = std::make_unique<btCapsuleShapeX>(r, h);
        else if (g.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(r, h);
        else shape = std::make_unique<btCapsuleShape>(r, h);
        break;
    }
    }
    return shape;
}

} // namespace detail

namespace {

PhysicsWorld*& Instance()
{
    static PhysicsWorld* world = nullptr;
    return world;
}

// Slots of a world that has been shut down never match a later one.
uint32_t NextGeneration()
{
    static uint32_t next = 1;
    return next++;
}

// A freed slot first, else a new one at the end.
template <class T>
uint32_t TakeSlot(std::vector<std::unique_ptr<T>>& slots, std::vector<uint32_t>& freeSlots)
{
    if (freeSlots.empty()) {
        slots.emplace_back();
        return uint32_t(slots.size() - 1);
    }
    const uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    return slot;
}

// Asked for every overlapping pair at every step: only the layers present are looked up.
uint32_t CollidingMask(uint32_t layerBits)
{
    uint32_t mask = 0;
    for (uint32_t bits = layerBits; bits; bits &= bits - 1) mask |= Physics::CollidingLayers(std::countr_zero(bits));
    return mask;
}

// What Bullet needs to know of one side of a pair.
struct PairSide {
    bool solid = false;
    bool dynamic = false;
    uint32_t layers = 0;
    int32_t body = -1; // colliders of one body never meet each other
};

PairSide SideOf(const btCollisionObject* o)
{
    PairSide s;
    if (auto* e = StandaloneOf(o)) {
        s.solid = !e->trigger;
        s.layers = 1u << e->layer;
        s.body = e->attachedSlot;
    } else if (auto* r = BodyOf(o)) {
        s.solid = !r->children.empty();
        s.dynamic = !r->kinematic;
        s.layers = r->layerBits;
        s.body = int32_t(r->body->getUserIndex2());
    }
    return s;
}

// Solid pairs only: triggers are tested by hand after the step, and bodies that cannot move
// each other (static, kinematic) never need contacts between them.
bool SolidPairAllowed(const btCollisionObject* a, const btCollisionObject* b)
{
    const PairSide sa = SideOf(a), sb = SideOf(b);
    if (!sa.solid || !sb.solid || (!sa.dynamic && !sb.dynamic)) return false;
    if (sa.body >= 0 && sa.body == sb.body) return false;
    return (CollidingMask(sa.layers) & sb.layers) != 0;
}

struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
    {
        return SolidPairAllowed(static_cast<btCollisionObject*>(p0->m_clientObject),
                                static_cast<btCollisionObject*>(p1->m_clientObject));
    }
};

// Children of a compound honour the collision matrix one by one.
bool ChildShapesMeet(const btCollisionShape* s0, const btCollisionShape* s1)
{
    const int layer0 = s0->getUserIndex(), layer1 = s1->getUserIndex();
    if (layer0 < 0 || layer1 < 0) return true; // a query's probe
    return Physics::LayersCollide(layer0, layer1);
}

void ClampAngular(btRigidBody& body, float maxAngular)
{
    const btVector3 w = body.getAngularVelocity();
    const float len = w.length();
    if (maxAngular > 0 && len > maxAngular) body.setAngularVelocity(w * (maxAngular / len));
}

} // namespace

// ---------------------------------------------------------------- the world

PhysicsWorld& PhysicsWorld::Get()
{
    PhysicsWorld*& w = Instance();
    if (!w) {
        w = new PhysicsWorld();
        EngineSystem::Add(w);
    }
    return *w;
}

PhysicsWorld* PhysicsWorld::Existing() { return Instance(); }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Shutdown()
{
    // The engine starts again from nothing: every collider and body forgets its slot (their
    // generation no longer matches), settings return to their defaults.
    EngineSystem::Remove(this);
    Instance() = nullptr;
    Physics::ResetSettings();
    delete this;
}

PhysicsWorld::Impl::Impl() : generation(NextGeneration())
{
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    pairFilter = std::make_unique<PairFilter>();
    world->getPairCache()->setOverlapFilterCallback(pairFilter.get());
    // Static colliders are moved by hand (and their bounds updated then), so the world need
    // not refresh every bound at every step.
    world->setForceUpdateAllAabbs(false);
    Physics::CollidingLayers(0); // reads the project's physics settings (gravity included)
    world->setGravity(Bt(Physics::gravity));
    gCompoundChildShapePairCallback = &ChildShapesMeet;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
    // Resting objects settle within half a second, so "convert when asleep" reacts promptly.
    gDeactivationTime = 0.5f;
}

PhysicsWorld::Impl::~Impl()
{
    triggerPairs.Clear();
    contactPairs.Clear();
    // The colliders may be gone already: nothing here looks at them.
    for (auto& e : colliders)
        if (e && e->standalone && e->standalone->isInWorld()) world->removeRigidBody(e->standalone.get());
    for (auto& b : bodies)
        if (b && b->body && b->body->isInWorld()) world->removeRigidBody(b->body.get());
    bodies.clear();
    colliders.clear();
    world.reset();
}

ColliderEntry* PhysicsWorld::Impl::Entry(const Collider& c) const
{
    if (c.worldSlot_ < 0 || c.worldGeneration_ != generation || size_t(c.worldSlot_) >= colliders.size()) return nullptr;
    ColliderEntry* e = colliders[size_t(c.worldSlot_)].get();
    return e && e->collider == &c ? e : nullptr;
}

BodyEntry* PhysicsWorld::Impl::Entry(const Rigidbody& rb) const
{
    if (rb.worldSlot_ < 0 || rb.worldGeneration_ != generation || size_t(rb.worldSlot_) >= bodies.size()) return nullptr;
    BodyEntry* b = bodies[size_t(rb.worldSlot_)].get();
    return b && b->rigidbody == &rb ? b : nullptr;
}

void PhysicsWorld::Impl::AddToWorld(btRigidBody& body)
{
    world->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::Impl::RemoveFromWorld(btRigidBody& body)
{
    if (!body.isInWorld()) return;
    CatchUpListeners(); // before the object's manifolds go
    world->removeRigidBody(&body);
}

void PhysicsWorld::Impl::EnsureBounds()
{
    if (!boundsStale) return;
    boundsStale = false;
    world->updateAabbs();
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Impl::Register(Collider& c)
{
    if (Entry(c)) return;
    const uint32_t slot = TakeSlot(colliders, freeColliderSlots);
    colliders[slot] = std::make_unique<ColliderEntry>();
    colliders[slot]->collider = &c;
    colliders[slot]->transform = &c.transform();
    colliders[slot]->key = detail::KeyOf(&c);
    // A collider that comes in has no contacts yet, so being heard needs no catching up.
    colliders[slot]->contactHeard = (c.links().hooks & detail::kCollisionHooks) != 0;
    anyContactHeard |= colliders[slot]->contactHeard;
    c.worldSlot_ = int32_t(slot);
    c.worldGeneration_ = generation;
    structureDirty = listsDirty = true;
}

void PhysicsWorld::Impl::Unregister(Collider& c)
{
    ColliderEntry* e = Entry(c);
    if (!e) return;
    DetachCollider(*e);
    DropShape(*e);
    const uint32_t slot = uint32_t(c.worldSlot_);
    colliders[slot].reset();
    freeColliderSlots.push_back(slot);
    c.worldSlot_ = -1;
    structureDirty = listsDirty = true;
    // A collider that is going away cannot be handed to a later exit callback: its partners
    // hear of the exit now. One that is only disabled leaves at the next step.
    if (c.isDestroyRequested() || c.sceneObject()->isDestroyRequested()) FlushPairsOf(c);
}

void PhysicsWorld::Impl::Register(Rigidbody& rb)
{
    if (Entry(rb)) return;
    const uint32_t slot = TakeSlot(bodies, freeBodySlots);
    auto b = std::make_unique<BodyEntry>();
    b->rigidbody = &rb;
    b->ref = &rb;
    b->transform = &rb.transform();
    Transform& t = rb.transform();
    const btTransform pose = Pose(t.position(), t.rotation());
    b->motion = std::make_unique<btDefaultMotionState>(pose);
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, b->motion.get(), b->empty.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(detail::kBody);
    b->body->setUserIndex2(int(slot));
    b->body->setUserPointer(b.get());
    b->body->setSleepingThresholds(0.1f, 0.1f);
    b->kinematic = !rb.isKinematic; // forces the first Reconcile to apply the motion type
    bodies[slot] = std::move(b);
    rb.worldSlot_ = int32_t(slot);
    rb.worldGeneration_ = generation;
    // The body joins the world with its first shape, at the next sync, so it is added once and
    // in the order bodies came.
    Reconcile(*bodies[slot]);
    structureDirty = true;
}

void PhysicsWorld::Impl::Unregister(Rigidbody& rb)
{
    BodyEntry* b = Entry(rb);
    if (!b) return;
    const uint32_t slot = uint32_t(rb.worldSlot_);
    // Its colliders become static ones (or join a body further up) at the next sync.
    for (auto& e : colliders) {
        if (!e) continue;
        if (e->ownerSlot == int32_t(slot) || e->attachedSlot == int32_t(slot)) {
            DetachCollider(*e);
            DropShape(*e);
        }
    }
    RemoveFromWorld(*b->body);
    bodies[slot].reset();
    freeBodySlots.push_back(slot);
    rb.worldSlot_ = -1;
    structureDirty = listsDirty = true;
}

void PhysicsWorld::Impl::DetachCollider(ColliderEntry& e)
{
    if (e.ownerSlot >= 0 && size_t(e.ownerSlot) < bodies.size() && bodies[size_t(e.ownerSlot)]) {
        BodyEntry& owner = *bodies[size_t(e.ownerSlot)];
        std::erase(owner.children, &e);
        owner.shapeDirty = true;
        // The compound still points at our shape: rebuild before the shape goes.
        RebuildBodyShape(owner);
    }
    e.ownerSlot = -1;
    if (e.standalone) {
        if (!e.trigger) WakeBodiesTouching(*e.standalone);
        RemoveFromWorld(*e.standalone);
        e.standalone.reset();
    }
    listsDirty = true;
}

void PhysicsWorld::Impl::WakeBodiesTouching(const btCollisionObject& o)
{
    // Bodies resting on a collider that moves or goes away must notice: Bullet leaves them
    // asleep in mid-air otherwise.
    EnsureBounds();
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    detail::AabbCollector near;
    broadphase->aabbTest(lo - pad, hi + pad, near);
    for (btCollisionObject* other : near.found)
        if (BodyEntry* b = BodyOf(other); b && !b->kinematic && !b->body->isActive()) b->body->activate(true);
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::Impl::Sync()
{
    SyncShapes();
    for (auto& b : bodies)
        if (b) SyncBodyPoseIn(*b);
    SyncDone();
}

void PhysicsWorld::Impl::SyncShapes()
{
    CatchUpListeners();
    // A collider's body changes only when a collider or body comes or goes (structureDirty),
    // or when components or parents change; otherwise each collider keeps the one it has.
    relinking = structureDirty || Component::structureVersion() != syncedVersion;
    syncedVersion = Component::structureVersion();
    if (matrixDirty) {
        matrixDirty = false;
        for (auto& b : bodies)
            if (b && b->body->isInWorld()) {
                RemoveFromWorld(*b->body);
                AddToWorld(*b->body);
            }
        for (auto& e : colliders)
            if (e && e->standalone) {
                RemoveFromWorld(*e->standalone);
                AddToWorld(*e->standalone);
            }
    }
    for (auto& b : bodies)
        if (b) Reconcile(*b);
    for (uint32_t i = 0; i < colliders.size(); ++i)
        if (colliders[i]) UpdateCollider(*colliders[i]);
    for (auto& b : bodies)
        if (b && b->shapeDirty) RebuildBodyShape(*b);
}

void PhysicsWorld::Impl::SyncDone()
{
    if (listsDirty) RefreshLists();
    structureDirty = false;
}

void PhysicsWorld::Impl::RefreshLists()
{
    listsDirty = false;
    triggerSlots.clear();
    followerSlots.clear();
    for (uint32_t i = 0; i < colliders.size(); ++i) {
        const ColliderEntry* e = colliders[i].get();
        if (!e || !e->standalone) continue;
        if (e->trigger) triggerSlots.push_back(i);
        if (e->attachedSlot >= 0) followerSlots.push_back(i);
    }
}

namespace {
// The collider's pose in its body's (unscaled) frame, composed from the local transforms in
// between rather than from world values, so it stays exactly the same while the body moves
// and the compound is rebuilt only when the hierarchy really changes.
void PoseInBody(const Collider& c, const Transform& body, Vector3& position, Quaternion& rotation)
{
    Vector3 p = c.center;
    Quaternion r = Quaternion::identity;
    for (const Transform* t = &c.transform(); t && t != &body; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), p);
        r = t->localRotation() * r;
    }
    position = Vector3::Scale(body.lossyScale(), p);
    rotation = r;
}
} // namespace

void PhysicsWorld::Impl::TakeShape(ColliderEntry& e, const ColliderGeometry& g, int layer)
{
    detail::SharedShape& shared = shapes[{detail::Sane(g), layer}];
    if (!shared.shape) {
        shared.shape = detail::MakeShape(g);
        shared.shape->setUserIndex(layer);
    }
    ++shared.users;
    e.shape = shared.shape.get();
    e.geometry = g;
    e.layer = layer;
}

void PhysicsWorld::Impl::DropShape(ColliderEntry& e)
{
    if (!e.shape) return;
    e.shape = nullptr;
    auto it = shapes.find({detail::Sane(e.geometry), e.layer});
    if (it != shapes.end() && --it->second.users == 0) shapes.erase(it);
}

void PhysicsWorld::Impl::UpdateCollider(ColliderEntry& e)
{
    Collider& c = *e.collider;
    int32_t attached = e.attachedSlot;
    if (relinking) {
        attached = -1;
        if (Rigidbody* rb = c.attachedRigidbody())
            if (Entry(*rb)) attached = rb->worldSlot_;
    }
    const bool trigger = c.isTrigger;
    const bool solidChild = attached >= 0 && !trigger;
    const ColliderGeometry g = c.Geometry();
    const int layer = std::clamp(c.sceneObject()->layer, 0, 31);

    Vector3 localPosition;
    Quaternion localRotation;
    if (solidChild) PoseInBody(c, *bodies[size_t(attached)]->transform, localPosition, localRotation);

    const bool changed = !e.shape || !(g == e.geometry) || trigger != e.trigger || layer != e.layer ||
                         attached != e.attachedSlot || (solidChild ? attached : -1) != e.ownerSlot;
    if (changed) {
        DetachCollider(e);
        DropShape(e);
        TakeShape(e, g, layer);
        e.trigger = trigger;
        e.attachedSlot = attached;
        listsDirty = true;
        if (solidChild) {
            BodyEntry& owner = *bodies[size_t(attached)];
            owner.children.push_back(&e);
            owner.shapeDirty = true;
            owner.contactHeard |= e.contactHeard;
            e.ownerSlot = attached;
            e.localPosition = localPosition;
            e.localRotation = localRotation;
            e.local = Pose(localPosition, localRotation);
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.shape);
            e.standalone = std::make_unique<btRigidBody>(info);
            int flags = e.standalone->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
            if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            e.standalone->setCollisionFlags(flags);
            e.standalone->setUserIndex(detail::kStandalone);
            e.standalone->setUserPointer(&e);
            e.lastCenter = c.worldCenter();
            e.lastRotation = c.worldRotation();
            e.poseSeen = true;
            e.seenChange = e.transform->changeCount();
            e.seenCenter = c.center;
            e.standalone->setWorldTransform(Pose(e.lastCenter, e.lastRotation));
            AddToWorld(*e.standalone);
        }
        return;
    }
    if (solidChild) {
        BodyEntry& owner = *bodies[size_t(attached)];
        if (SamePose(localPosition, localRotation, e.localPosition, e.localRotation)) return;
        e.localPosition = localPosition;
        e.localRotation = localRotation;
        const btTransform local = Pose(localPosition, localRotation);
        if (local.getOrigin() != e.local.getOrigin() || local.getRotation() != e.local.getRotation()) {
            e.local = local;
            owner.shapeDirty = true;
        }
    } else {
        SyncStandalonePose(e);
    }
}

void PhysicsWorld::Impl::SyncStandalonePose(ColliderEntry& e)
{
    if (!e.standalone) return;
    const Collider& c = *e.collider;
    const uint32_t change = e.transform->changeCount();
    if (e.poseSeen && e.seenChange == change && detail::Same(e.seenCenter, c.center)) return;
    const Vector3 p = c.worldCenter();
    const Quaternion q = c.worldRotation();
    e.poseSeen = true;
    e.seenChange = change;
    e.seenCenter = c.center;
    if (SamePose(p, q, e.lastCenter, e.lastRotation)) return;
    if (!Finite(p) || !std::isfinite(q.w)) return;
    if (!e.trigger) WakeBodiesTouching(*e.standalone);
    e.lastCenter = p;
    e.lastRotation = q;
    e.standalone->setWorldTransform(Pose(p, q));
    world->updateSingleAabb(e.standalone.get());
    if (!e.trigger) WakeBodiesTouching(*e.standalone);
}

void PhysicsWorld::Impl::RebuildBodyShape(BodyEntry& b)
{
    b.shapeDirty = false;
    btRigidBody& body = *b.body;
    RemoveFromWorld(body);
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
    b.layerBits = 0;
    btCollisionShape* shape = b.empty.get();
    if (b.children.size() == 1 && b.children[0]->local.getOrigin().length2() < 1e-12f &&
        std::abs(std::abs(b.children[0]->local.getRotation().getW()) - 1.0f) < 1e-7f) {
        shape = b.children[0]->shape;
        b.layerBits = 1u << b.children[0]->layer;
    } else if (!b.children.empty()) {
        b.compound = std::make_unique<btCompoundShape>(b.children.size() > 4);
        for (const ColliderEntry* child : b.children) {
            b.compound->addChildShape(child->local, child->shape);
            b.layerBits |= 1u << child->layer;
        }
        shape = b.compound.get();
    }
    body.setCollisionShape(shape);
    b.mass = -1.0f; // inertia follows the new shape
    ApplyMotionType(b);
    AddToWorld(body);
}

void PhysicsWorld::Impl::ApplyMotionType(BodyEntry& b)
{
    btRigidBody& body = *b.body;
    const Rigidbody& rb = *b.rigidbody;
    if (b.kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        // Zero mass marks a body static, and Bullet only moves kinematic bodies that are not.
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    } else {
        const float m = std::max(rb.mass, 1e-7f);
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = body.getCollisionShape();
        if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
        else inertia = btVector3(1, 1, 1) * (0.1f * m); // a body without colliders spins like a small ball
        body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setMassProps(m, inertia);
        body.updateInertiaTensor();
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
    }
    b.mass = rb.mass;
    ApplyFactors(b);
    const bool ccd = rb.collisionDetectionMode != CollisionDetectionMode::Discrete;
    float smallest = 0.5f;
    for (const ColliderEntry* child : b.children) {
        const ColliderGeometry& g = child->geometry;
        const float size = g.kind == ColliderGeometry::Kind::Box
                               ? std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z})
                               : g.radius;
        smallest = std::min(smallest, size);
    }
    body.setCcdMotionThreshold(ccd ? smallest * 0.5f : 0.0f);
    body.setCcdSweptSphereRadius(ccd ? smallest * 0.8f : 0.0f);
    b.detection = rb.collisionDetectionMode;
}

void PhysicsWorld::Impl::ApplyFactors(BodyEntry& b)
{
    const RigidbodyConstraints c = b.rigidbody->constraints;
    auto axis = [&](RigidbodyConstraints f) { return HasFlag(c, f) ? 0.0f : 1.0f; };
    const btVector3 lin(axis(RigidbodyConstraints::FreezePositionX), axis(RigidbodyConstraints::FreezePositionY),
                        axis(RigidbodyConstraints::FreezePositionZ));
    const btVector3 ang(axis(RigidbodyConstraints::FreezeRotationX), axis(RigidbodyConstraints::FreezeRotationY),
                        axis(RigidbodyConstraints::FreezeRotationZ));
    b.body->setLinearFactor(lin);
    b.body->setAngularFactor(ang);
    if (!b.kinematic) {
        b.body->setLinearVelocity(b.body->getLinearVelocity() * lin);
        b.body->setAngularVelocity(b.body->getAngularVelocity() * ang);
    }
    b.constraints = c;
}

void PhysicsWorld::Impl::Reconcile(BodyEntry& b)
{
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    if (rb.isKinematic != b.kinematic) {
        const bool wasInWorld = body.isInWorld();
        RemoveFromWorld(body);
        b.kinematic = rb.isKinematic;
        Transform& t = rb.transform();
        const btTransform pose = Pose(t.position(), t.rotation());
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
        body.clearForces();
        ApplyMotionType(b);
        // Either way the body starts from where its transform is now, awake.
        body.setWorldTransform(pose);
        body.setInterpolationWorldTransform(pose);
        b.motion->setWorldTransform(pose);
        b.written = false;
        b.kinematicAsleep = false;
        if (!b.kinematic) {
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
        }
        if (wasInWorld) AddToWorld(body);
    }
    if (rb.mass != b.mass && !b.kinematic) ApplyMotionType(b);
    if (rb.constraints != b.constraints) ApplyFactors(b);
    if (rb.collisionDetectionMode != b.detection) ApplyMotionType(b);
    if (rb.drag != b.drag || rb.angularDrag != b.angularDrag) {
        // Per-second drag as engine users know it (v /= 1 + drag·dt each step), in Bullet's
        // form (v *= (1 - damping)^dt).
        const float dt = Time::fixedDeltaTime > 0 ? Time::fixedDeltaTime : 0.02f;
        auto damping = [dt](float d) {
            if (d <= 0) return 0.0f;
            return std::clamp(1.0f - std::pow(1.0f / (1.0f + d * dt), 1.0f / dt), 0.0f, 1.0f);
        };
        body.setDamping(damping(rb.drag), damping(rb.angularDrag));
        b.drag = rb.drag;
        b.angularDrag = rb.angularDrag;
    }
}

void PhysicsWorld::Impl::Teleport(BodyEntry& b, const btTransform& t)
{
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.motion->setWorldTransform(t);
    if (b.body->isInWorld()) world->updateSingleAabb(b.body.get());
}

void PhysicsWorld::Impl::SyncBodyPoseIn(BodyEntry& b)
{
    Transform& t = *b.transform;
    const bool targets = b.hasTargetPosition || b.hasTargetRotation;
    // Nobody has touched the transform since the pose was last taken or written.
    if (b.written && !targets && t.changeCount() == b.writtenChange) return;
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    if (b.hasTargetPosition) p = b.targetPosition;
    if (b.hasTargetRotation) q = b.targetRotation;
    if (!Finite(p)) return; // a broken transform stays out
    const btTransform pose = Pose(p, q);
    if (b.kinematic) {
        // Bullet moves the body to its motion state during the step and derives the velocity
        // that pushes dynamic bodies out of the way.
        b.motion->setWorldTransform(pose);
        if (!b.written) Teleport(b, pose);
        b.written = true;
        b.writtenChange = t.changeCount();
        return;
    }
    const bool moved = !b.written || targets || !SamePose(p, q, b.writtenPosition, b.writtenRotation);
    if (moved) {
        Teleport(b, pose);
        if (b.written) b.body->activate(true);
        b.written = true;
        b.writtenPosition = p;
        b.writtenRotation = q;
    }
    b.writtenChange = t.changeCount();
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Impl::Step(float dt)
{
    if (dt <= 0) return;
    SyncShapes();
    for (auto& b : bodies)
        if (b) {
            SyncBodyPoseIn(*b);
            PrepareForStep(*b, dt);
        }
    SyncDone();
    world->stepSimulation(dt, 0, dt);
    boundsStale = true;
    WriteBack();
    DetectAndDispatch();
}

void PhysicsWorld::Impl::PrepareForStep(BodyEntry& b, float dt)
{
    btRigidBody& body = *b.body;
    b.velocityBeforeStep = En(body.getLinearVelocity());
    if (b.kinematic) return;
    // Every dynamic body is given its gravity here (useGravity decides); Bullet's world-wide
    // value only seeds bodies as they are added, so it need not follow Physics::gravity.
    const Rigidbody& rb = *b.rigidbody;
    body.setGravity(rb.useGravity ? Bt(Physics::gravity) : btVector3(0, 0, 0));
    if (b.pendingAngularAcceleration.sqrMagnitude() > 0.0f) {
        body.setAngularVelocity(body.getAngularVelocity() + Bt(b.pendingAngularAcceleration * dt) * body.getAngularFactor());
        b.pendingAngularAcceleration = Vector3::zero;
    }
    ClampAngular(body, rb.maxAngularVelocity);
}

void PhysicsWorld::Impl::WriteBack()
{
    for (auto& bp : bodies) {
        if (!bp) continue;
        BodyEntry& b = *bp;
        const bool targets = b.hasTargetPosition || b.hasTargetRotation;
        b.hasTargetPosition = b.hasTargetRotation = false;
        if (b.kinematic) {
            if (!targets) continue;
            Transform& t = *b.transform;
            const btTransform& w = b.body->getWorldTransform();
            t.SetPositionAndRotation(En(w.getOrigin()), En(w.getRotation()));
            continue;
        }
        if (!b.body->isActive() && !targets) continue;
        ClampAngular(*b.body, b.rigidbody->maxAngularVelocity);
        Transform& t = *b.transform;
        const btTransform& w = b.body->getWorldTransform();
        t.SetPositionAndRotation(En(w.getOrigin()), En(w.getRotation()).normalized());
        // What position() and rotation() now return; a root's are its local values, as is.
        if (t.parent()) {
            b.writtenPosition = t.position();
            b.writtenRotation = t.rotation();
        } else {
            b.writtenPosition = t.localPosition();
            b.writtenRotation = t.localRotation();
        }
        b.written = true;
        b.writtenChange = t.changeCount();
    }
    // Triggers and plain colliders under moving bodies follow them.
    for (uint32_t slot : followerSlots)
        if (ColliderEntry* e = colliders[slot].get()) SyncStandalonePose(*e);
}

// ---------------------------------------------------------------- rigidbody operations

BodyEntry* PhysicsWorld::Impl::Prepared(Rigidbody& rb)
{
    BodyEntry* b = Entry(rb);
    if (b) Reconcile(*b);
    return b;
}

Vector3 PhysicsWorld::Velocity(Rigidbody& rb)
{
    BodyEntry* b = impl_->Prepared(rb);
    return b ? En(b->body->getLinearVelocity()) : Vector3::zero;
}

void PhysicsWorld::SetVelocity(Rigidbody& rb, Vector3 v)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b || b->kinematic) return;
    b->body->setLinearVelocity(Bt(v) * b->body->getLinearFactor());
    if (v.sqrMagnitude() > 0) b->body->activate(true);
}

Vector3 PhysicsWorld::AngularVelocity(Rigidbody& rb)
{
    BodyEntry* b = impl_->Prepared(rb);
    return b ? En(b->body->getAngularVelocity()) : Vector3::zero;
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& rb, Vector3 w)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b || b->kinematic) return;
    b->body->setAngularVelocity(Bt(w) * b->body->getAngularFactor());
    if (w.sqrMagnitude() > 0) b->body->activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& rb, Vector3 force, ForceMode mode)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b || b->kinematic) return;
    btRigidBody& body = *b->body;
    const btVector3 f = Bt(force);
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(f); break;
    case ForceMode::Acceleration: body.applyCentralForce(f * (body.getInvMass() > 0 ? 1.0f / body.getInvMass() : 0.0f)); break;
    case ForceMode::Impulse: body.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: body.setLinearVelocity(body.getLinearVelocity() + f * body.getLinearFactor()); break;
    }
    body.activate(true);
}

void PhysicsWorld::AddTorque(Rigidbody& rb, Vector3 torque, ForceMode mode)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b || b->kinematic) return;
    btRigidBody& body = *b->body;
    const btVector3 t = Bt(torque);
    switch (mode) {
    case ForceMode::Force: body.applyTorque(t); break;
    case ForceMode::Acceleration: b->pendingAngularAcceleration += torque; break;
    case ForceMode::Impulse: body.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: body.setAngularVelocity(body.getAngularVelocity() + t * body.getAngularFactor()); break;
    }
    body.activate(true);
}

void PhysicsWorld::AddForceAtPosition(Rigidbody& rb, Vector3 force, Vector3 position, ForceMode mode)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b || b->kinematic) return;
    const Vector3 arm = position - En(b->body->getCenterOfMassPosition());
    AddForce(rb, force, mode);
    // The torque of the same push about the centre of mass, in the same mode.
    const Vector3 torque = Vector3::Cross(arm, force);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Mass-free modes: the angular change the push would give a body of this mass.
        const btVector3 dw = b->body->getInvInertiaTensorWorld() * Bt(torque) * (1.0f / std::max(b->body->getInvMass(), 1e-12f));
        if (mode == ForceMode::Acceleration) b->pendingAngularAcceleration += En(dw);
        else b->body->setAngularVelocity(b->body->getAngularVelocity() + dw * b->body->getAngularFactor());
    } else {
        AddTorque(rb, torque, mode);
    }
}

void PhysicsWorld::MovePosition(Rigidbody& rb, Vector3 position)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b) return;
    b->hasTargetPosition = true;
    b->targetPosition = position;
    b->kinematicAsleep = false;
}

void PhysicsWorld::MoveRotation(Rigidbody& rb, Quaternion rotation)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b) return;
    b->hasTargetRotation = true;
    b->targetRotation = rotation.normalized();
    b->kinematicAsleep = false;
}

bool PhysicsWorld::BodyPose(Rigidbody& rb, Vector3& position, Quaternion& rotation)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b) return false;
    const btTransform& t = b->body->getWorldTransform();
    position = En(t.getOrigin());
    rotation = En(t.getRotation());
    return true;
}

bool PhysicsWorld::IsSleeping(Rigidbody& rb)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b) return false;
    if (b->kinematic) return b->kinematicAsleep;
    return !b->body->isActive();
}

void PhysicsWorld::Sleep(Rigidbody& rb)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b) return;
    if (b->kinematic) {
        b->kinematicAsleep = true;
        return;
    }
    b->body->setLinearVelocity(btVector3(0, 0, 0));
    b->body->setAngularVelocity(btVector3(0, 0, 0));
    b->body->clearForces();
    b->body->setActivationState(ISLAND_SLEEPING);
}

void PhysicsWorld::WakeUp(Rigidbody& rb)
{
    BodyEntry* b = impl_->Prepared(rb);
    if (!b) return;
    b->kinematicAsleep = false;
    if (!b->kinematic) {
        b->body->forceActivationState(ACTIVE_TAG);
        b->body->activate(true);
    }
}

// ---------------------------------------------------------------- the rest of the surface

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::Register(Collider& c) { impl_->Register(c); }
void PhysicsWorld::Unregister(Collider& c) { impl_->Unregister(c); }
void PhysicsWorld::Register(Rigidbody& rb) { impl_->Register(rb); }
void PhysicsWorld::Unregister(Rigidbody& rb) { impl_->Unregister(rb); }
bool PhysicsWorld::IsRegistered(const Rigidbody& rb) const { return impl_->Entry(rb) != nullptr; }
void PhysicsWorld::Sync() { impl_->Sync(); }
void PhysicsWorld::MatrixChanged() { impl_->matrixDirty = impl_->structureDirty = true; }

void PhysicsWorld::SyncIfNeeded()
{
    if (impl_->structureDirty || Physics::autoSyncTransforms) impl_->Sync();
}

int PhysicsWorld::ContactPointCount() const
{
    int n = 0;
    for (int i = 0; i < impl_->dispatcher->getNumManifolds(); ++i)
        n += impl_->dispatcher->getManifoldByIndexInternal(i)->getNumContacts();
    return n;
}

} // namespace engine
