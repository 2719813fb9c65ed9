#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

namespace {

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
Vector3 En(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
Quaternion En(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
btTransform Pose(Vector3 p, Quaternion q)
{
    const float len2 = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(len2 > 1e-12f) || !std::isfinite(len2)) q = Quaternion::identity;
    return btTransform(Bt(q.normalized()), Bt(p));
}

constexpr int kStandalone = 1; // user index of a collider's own collision object
constexpr int kBody = 2;       // user index of a Rigidbody's collision object
// Bullet keeps manifold points a little apart; closer than this counts as touching.
constexpr float kContactSlop = 0.01f;
// Rays and sweeps need finite ends.
constexpr float kMaxQueryDistance = 100000.0f;

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Bit for bit, unlike Vector3's and Quaternion's tolerant ==: any change of a transform moves
// what Bullet holds.
bool SamePose(Vector3 p, Quaternion q, Vector3 p0, Quaternion q0)
{
    return p.x == p0.x && p.y == p0.y && p.z == p0.z && q.x == q0.x && q.y == q0.y && q.z == q0.z && q.w == q0.w;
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

uint64_t KeyOf(const Object* o)
{
    return (uint64_t(o->handleSlot()) << 32) | o->handleGeneration();
}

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

} // namespace

struct PhysicsWorld::ColliderEntry {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    ColliderGeometry geometry;
    bool trigger = false;
    int layer = 0;
    int32_t attachedSlot = -1; // the body whose object (or an ancestor's) carries this collider
    int32_t ownerSlot = -1;    // the body whose compound holds this solid shape
    btTransform local = btTransform::getIdentity(); // pose in the owner body's frame
    std::unique_ptr<btRigidBody> standalone;       // triggers and colliders without a body
    Vector3 lastCenter;
    Quaternion lastRotation;
};

struct PhysicsWorld::BodyEntry {
    Rigidbody* rigidbody = nullptr;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<uint32_t> children; // collider slots
    uint32_t layerBits = 0;
    bool shapeDirty = true;

    // Settings as applied to Bullet.
    bool kinematic = false;
    float mass = -1.0f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    float drag = -1.0f, angularDrag = -1.0f;

    bool hasTargetPosition = false, hasTargetRotation = false;
    Vector3 targetPosition;
    Quaternion targetRotation;
    bool written = false;
    Vector3 writtenPosition;
    Quaternion writtenRotation;
    Vector3 pendingAngularAcceleration;
    Vector3 velocityBeforeStep; // what a collision's relative velocity reports
    bool kinematicAsleep = false;
};

namespace {

PhysicsWorld::ColliderEntry* StandaloneOf(const btCollisionObject* o)
{
    return o->getUserIndex() == kStandalone ? static_cast<PhysicsWorld::ColliderEntry*>(o->getUserPointer()) : nullptr;
}
PhysicsWorld::BodyEntry* BodyOf(const btCollisionObject* o)
{
    return o->getUserIndex() == kBody ? static_cast<PhysicsWorld::BodyEntry*>(o->getUserPointer()) : nullptr;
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
    auto* e0 = static_cast<PhysicsWorld::ColliderEntry*>(s0->getUserPointer());
    auto* e1 = static_cast<PhysicsWorld::ColliderEntry*>(s1->getUserPointer());
    if (!e0 || !e1) return true; // a query shape
    return Physics::LayersCollide(e0->layer, e1->layer);
}

PhysicsWorld::ColliderEntry* EntryOfShape(const btCollisionShape* s)
{
    return s ? static_cast<PhysicsWorld::ColliderEntry*>(s->getUserPointer()) : nullptr;
}

PhysicsWorld::ColliderEntry* EntryOfChild(const btCollisionObject* o, int childIndex)
{
    const btCollisionShape* s = o->getCollisionShape();
    if (s && s->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(s);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        return EntryOfShape(compound->getChildShape(childIndex));
    }
    return EntryOfShape(s);
}

std::unique_ptr<btCollisionShape> MakeShape(ColliderGeometry g)
{
    // A broken transform or field must not reach Bullet as a NaN or infinite size.
    auto sane = [](float v) { return std::isfinite(v) ? std::min(v, 1e6f) : 1e-4f; };
    g.halfExtents = {sane(g.halfExtents.x), sane(g.halfExtents.y), sane(g.halfExtents.z)};
    g.radius = sane(g.radius);
    g.halfCylinder = sane(g.halfCylinder);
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

bool Accept(const PhysicsWorld::ColliderEntry* e, int32_t mask, bool triggers)
{
    if (!e || !e->collider) return false;
    const Collider& c = *e->collider;
    const int layer = c.sceneObject()->layer;
    if (layer < 0 || layer > 31 || !(uint32_t(mask) & (1u << layer))) return false;
    return triggers || !c.isTrigger;
}

// Bodies are gathered through the broadphase, then filtered per collider.
struct AabbCollector final : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override
    {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

} // namespace

float BoxMargin(const btVector3& halfExtents)
{
    return std::min(0.04f, 0.1f * std::min({halfExtents.x(), halfExtents.y(), halfExtents.z()}));
}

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

PhysicsWorld::PhysicsWorld() : generation_(NextGeneration())
{
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    pairFilter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
    // Static colliders are moved by hand (and their bounds updated then), so the world need
    // not refresh every bound at every step.
    world_->setForceUpdateAllAabbs(false);
    Physics::CollidingLayers(0); // reads the project's physics settings (gravity included)
    world_->setGravity(Bt(Physics::gravity));
    gCompoundChildShapePairCallback = &ChildShapesMeet;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
    // Resting objects settle within half a second, so "convert when asleep" reacts promptly.
    gDeactivationTime = 0.5f;
}

PhysicsWorld::~PhysicsWorld()
{
    triggerPairs_.clear();
    collisionPairs_.clear();
    for (auto& e : colliders_)
        if (e && e->standalone) world_->removeRigidBody(e->standalone.get());
    for (auto& b : bodies_)
        if (b && b->body) world_->removeRigidBody(b->body.get());
    bodies_.clear();
    colliders_.clear();
    world_.reset();
}

void PhysicsWorld::Shutdown()
{
    // The engine starts again from nothing: every collider and body forgets its slot (their
    // generation no longer matches), settings return to their defaults.
    EngineSystem::Remove(this);
    Instance() = nullptr;
    Physics::ResetSettings();
    delete this;
}

PhysicsWorld::ColliderEntry* PhysicsWorld::Entry(const Collider& c) const
{
    if (c.worldSlot_ < 0 || c.worldGeneration_ != generation_ || size_t(c.worldSlot_) >= colliders_.size()) return nullptr;
    ColliderEntry* e = colliders_[size_t(c.worldSlot_)].get();
    return e && e->collider == &c ? e : nullptr;
}

PhysicsWorld::BodyEntry* PhysicsWorld::Entry(const Rigidbody& rb) const
{
    if (rb.worldSlot_ < 0 || rb.worldGeneration_ != generation_ || size_t(rb.worldSlot_) >= bodies_.size()) return nullptr;
    BodyEntry* b = bodies_[size_t(rb.worldSlot_)].get();
    return b && b->rigidbody == &rb ? b : nullptr;
}

int PhysicsWorld::ContactPointCount() const
{
    int n = 0;
    for (int i = 0; i < dispatcher_->getNumManifolds(); ++i) n += dispatcher_->getManifoldByIndexInternal(i)->getNumContacts();
    return n;
}

void PhysicsWorld::AddBodyToWorld(btRigidBody& body)
{
    world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Register(Collider& c)
{
    if (Entry(c)) return;
    const uint32_t slot = TakeSlot(colliders_, freeColliderSlots_);
    colliders_[slot] = std::make_unique<ColliderEntry>();
    colliders_[slot]->collider = &c;
    c.worldSlot_ = int32_t(slot);
    c.worldGeneration_ = generation_;
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Collider& c)
{
    ColliderEntry* e = Entry(c);
    if (!e) return;
    DetachCollider(*e);
    const uint32_t slot = uint32_t(c.worldSlot_);
    colliders_[slot].reset();
    freeColliderSlots_.push_back(slot);
    c.worldSlot_ = -1;
    structureDirty_ = true;
    // A collider that is going away cannot be handed to a later exit callback: its partners
    // hear of the exit now. One that is only disabled leaves at the next step.
    if (c.isDestroyRequested() || c.sceneObject()->isDestroyRequested()) FlushPairsOf(c);
}

void PhysicsWorld::Register(Rigidbody& rb)
{
    if (Entry(rb)) return;
    const uint32_t slot = TakeSlot(bodies_, freeBodySlots_);
    auto b = std::make_unique<BodyEntry>();
    b->rigidbody = &rb;
    Transform& t = rb.transform();
    const btTransform pose = Pose(t.position(), t.rotation());
    b->motion = std::make_unique<btDefaultMotionState>(pose);
    b->empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, b->motion.get(), b->empty.get(), btVector3(1, 1, 1));
    b->body = std::make_unique<btRigidBody>(info);
    b->body->setUserIndex(kBody);
    b->body->setUserIndex2(int(slot));
    b->body->setUserPointer(b.get());
    b->body->setSleepingThresholds(0.1f, 0.1f);
    b->kinematic = !rb.isKinematic; // forces the first Reconcile to apply the motion type
    bodies_[slot] = std::move(b);
    rb.worldSlot_ = int32_t(slot);
    rb.worldGeneration_ = generation_;
    BodyEntry& entry = *bodies_[slot];
    Reconcile(entry);
    AddBodyToWorld(*entry.body);
    structureDirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody& rb)
{
    BodyEntry* b = Entry(rb);
    if (!b) return;
    const uint32_t slot = uint32_t(rb.worldSlot_);
    // Its colliders become static ones (or join a body further up) at the next sync.
    for (auto& e : colliders_) {
        if (!e) continue;
        if (e->ownerSlot == int32_t(slot) || e->attachedSlot == int32_t(slot)) {
            DetachCollider(*e);
            e->shape.reset();
        }
    }
    world_->removeRigidBody(b->body.get());
    bodies_[slot].reset();
    freeBodySlots_.push_back(slot);
    rb.worldSlot_ = -1;
    structureDirty_ = true;
}

void PhysicsWorld::DetachCollider(ColliderEntry& e)
{
    if (e.ownerSlot >= 0 && size_t(e.ownerSlot) < bodies_.size() && bodies_[size_t(e.ownerSlot)]) {
        BodyEntry& owner = *bodies_[size_t(e.ownerSlot)];
        const uint32_t mySlot = uint32_t(e.collider->worldSlot_);
        std::erase(owner.children, mySlot);
        owner.shapeDirty = true;
        // The compound still points at our shape: rebuild before the shape goes.
        RebuildBodyShape(owner);
    }
    e.ownerSlot = -1;
    if (e.standalone) {
        if (!e.trigger) WakeBodiesTouching(*e.standalone);
        world_->removeRigidBody(e.standalone.get());
        e.standalone.reset();
    }
}

void PhysicsWorld::WakeBodiesTouching(const btCollisionObject& o)
{
    // Bodies resting on a collider that moves or goes away must notice: Bullet leaves them
    // asleep in mid-air otherwise.
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    AabbCollector near;
    broadphase_->aabbTest(lo - pad, hi + pad, near);
    for (btCollisionObject* other : near.found)
        if (BodyEntry* b = BodyOf(other); b && !b->kinematic && !b->body->isActive()) b->body->activate(true);
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::SyncIfNeeded()
{
    if (structureDirty_ || Physics::autoSyncTransforms) Sync();
}

void PhysicsWorld::Sync()
{
    if (matrixDirty_) {
        matrixDirty_ = false;
        for (auto& b : bodies_)
            if (b) {
                world_->removeRigidBody(b->body.get());
                AddBodyToWorld(*b->body);
            }
        for (auto& e : colliders_)
            if (e && e->standalone) {
                world_->removeRigidBody(e->standalone.get());
                AddBodyToWorld(*e->standalone);
            }
    }
    for (auto& b : bodies_)
        if (b) Reconcile(*b);
    for (uint32_t i = 0; i < colliders_.size(); ++i)
        if (colliders_[i]) UpdateCollider(*colliders_[i], i);
    for (auto& b : bodies_)
        if (b && b->shapeDirty) RebuildBodyShape(*b);
    for (auto& b : bodies_)
        if (b) SyncBodyPoseIn(*b);
    structureDirty_ = false;
}

namespace {
// The collider's pose in its body's (unscaled) frame, composed from the local transforms in
// between rather than from world values, so it stays exactly the same while the body moves
// and the compound is rebuilt only when the hierarchy really changes.
btTransform PoseInBody(const Collider& c, const Transform& body)
{
    Vector3 p = c.center;
    Quaternion r = Quaternion::identity;
    for (const Transform* t = &c.transform(); t && t != &body; t = t->parent()) {
        p = t->localPosition() + t->localRotation() * Vector3::Scale(t->localScale(), p);
        r = t->localRotation() * r;
    }
    return Pose(Vector3::Scale(body.lossyScale(), p), r);
}
} // namespace

void PhysicsWorld::UpdateCollider(ColliderEntry& e, uint32_t slot)
{
    Collider& c = *e.collider;
    int32_t attached = -1;
    if (Rigidbody* rb = c.attachedRigidbody())
        if (Entry(*rb)) attached = rb->worldSlot_;
    const bool trigger = c.isTrigger;
    const bool solidChild = attached >= 0 && !trigger;
    const ColliderGeometry g = c.Geometry();
    const int layer = std::clamp(c.sceneObject()->layer, 0, 31);

    btTransform local = btTransform::getIdentity();
    if (solidChild) local = PoseInBody(c, bodies_[size_t(attached)]->rigidbody->transform());

    const bool changed = !e.shape || !(g == e.geometry) || trigger != e.trigger || layer != e.layer ||
                         attached != e.attachedSlot || (solidChild ? attached : -1) != e.ownerSlot;
    if (changed) {
        DetachCollider(e);
        e.shape = MakeShape(g);
        e.shape->setUserPointer(&e);
        e.geometry = g;
        e.trigger = trigger;
        e.layer = layer;
        e.attachedSlot = attached;
        if (solidChild) {
            BodyEntry& owner = *bodies_[size_t(attached)];
            owner.children.push_back(slot);
            owner.shapeDirty = true;
            e.ownerSlot = attached;
            e.local = local;
        } else {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, e.shape.get());
            e.standalone = std::make_unique<btRigidBody>(info);
            int flags = e.standalone->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT;
            if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            e.standalone->setCollisionFlags(flags);
            e.standalone->setUserIndex(kStandalone);
            e.standalone->setUserPointer(&e);
            e.lastCenter = c.worldCenter();
            e.lastRotation = c.worldRotation();
            e.standalone->setWorldTransform(Pose(e.lastCenter, e.lastRotation));
            AddBodyToWorld(*e.standalone);
        }
        return;
    }
    if (solidChild) {
        const bool moved = local.getOrigin() != e.local.getOrigin() || local.getRotation() != e.local.getRotation();
        if (moved) {
            e.local = local;
            bodies_[size_t(attached)]->shapeDirty = true;
        }
    } else {
        SyncStandalonePose(e);
    }
}

void PhysicsWorld::SyncStandalonePose(ColliderEntry& e)
{
    if (!e.standalone) return;
    const Vector3 p = e.collider->worldCenter();
    const Quaternion q = e.collider->worldRotation();
    if (SamePose(p, q, e.lastCenter, e.lastRotation)) return;
    if (!Finite(p) || !std::isfinite(q.w)) return;
    if (!e.trigger) WakeBodiesTouching(*e.standalone);
    e.lastCenter = p;
    e.lastRotation = q;
    e.standalone->setWorldTransform(Pose(p, q));
    world_->updateSingleAabb(e.standalone.get());
    if (!e.trigger) WakeBodiesTouching(*e.standalone);
}

void PhysicsWorld::RebuildBodyShape(BodyEntry& b)
{
    b.shapeDirty = false;
    btRigidBody& body = *b.body;
    world_->removeRigidBody(&body);
    std::unique_ptr<btCompoundShape> oldCompound = std::move(b.compound);
    b.layerBits = 0;
    btCollisionShape* shape = b.empty.get();
    if (b.children.size() == 1 && colliders_[b.children[0]]->local.getOrigin().length2() < 1e-12f &&
        std::abs(std::abs(colliders_[b.children[0]]->local.getRotation().getW()) - 1.0f) < 1e-7f) {
        shape = colliders_[b.children[0]]->shape.get();
        b.layerBits = 1u << colliders_[b.children[0]]->layer;
    } else if (!b.children.empty()) {
        b.compound = std::make_unique<btCompoundShape>(b.children.size() > 4);
        for (uint32_t slot : b.children) {
            ColliderEntry& child = *colliders_[slot];
            b.compound->addChildShape(child.local, child.shape.get());
            b.layerBits |= 1u << child.layer;
        }
        shape = b.compound.get();
    }
    body.setCollisionShape(shape);
    b.mass = -1.0f; // inertia follows the new shape
    ApplyMotionType(b);
    AddBodyToWorld(body);
}

void PhysicsWorld::ApplyMotionType(BodyEntry& b)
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
    for (uint32_t slot : b.children) {
        const ColliderGeometry& g = colliders_[slot]->geometry;
        const float size = g.kind == ColliderGeometry::Kind::Box
                               ? std::min({g.halfExtents.x, g.halfExtents.y, g.halfExtents.z})
                               : g.radius;
        smallest = std::min(smallest, size);
    }
    body.setCcdMotionThreshold(ccd ? smallest * 0.5f : 0.0f);
    body.setCcdSweptSphereRadius(ccd ? smallest * 0.8f : 0.0f);
    b.detection = rb.collisionDetectionMode;
}

void PhysicsWorld::ApplyFactors(BodyEntry& b)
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

void PhysicsWorld::Reconcile(BodyEntry& b)
{
    Rigidbody& rb = *b.rigidbody;
    btRigidBody& body = *b.body;
    if (rb.isKinematic != b.kinematic) {
        const bool wasInWorld = body.isInWorld();
        if (wasInWorld) world_->removeRigidBody(&body);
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
        if (wasInWorld) AddBodyToWorld(body);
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

void PhysicsWorld::Teleport(BodyEntry& b, const btTransform& t)
{
    b.body->setWorldTransform(t);
    b.body->setInterpolationWorldTransform(t);
    b.motion->setWorldTransform(t);
    if (b.body->isInWorld()) world_->updateSingleAabb(b.body.get());
}

void PhysicsWorld::SyncBodyPoseIn(BodyEntry& b)
{
    Transform& t = b.rigidbody->transform();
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
        if (!b.written) {
            Teleport(b, pose);
            b.written = true;
        }
        return;
    }
    const bool moved = !b.written || b.hasTargetPosition || b.hasTargetRotation ||
                       !SamePose(p, q, b.writtenPosition, b.writtenRotation);
    if (moved) {
        Teleport(b, pose);
        if (b.written) b.body->activate(true);
        b.written = true;
        b.writtenPosition = p;
        b.writtenRotation = q;
    }
}

// ---------------------------------------------------------------- step

static void ClampAngular(btRigidBody& body, float maxAngular)
{
    const btVector3 w = body.getAngularVelocity();
    const float len = w.length();
    if (maxAngular > 0 && len > maxAngular) body.setAngularVelocity(w * (maxAngular / len));
}

void PhysicsWorld::PhysicsStep(float dt)
{
    if (dt <= 0) return;
    Sync();
    // Every dynamic body is given its gravity here (useGravity decides); Bullet's world-wide
    // value only seeds bodies as they are added, so it need not follow Physics::gravity.
    for (auto& b : bodies_) {
        if (b) b->velocityBeforeStep = En(b->body->getLinearVelocity());
        if (!b || b->kinematic) continue;
        btRigidBody& body = *b->body;
        const Rigidbody& rb = *b->rigidbody;
        body.setGravity(rb.useGravity ? Bt(Physics::gravity) : btVector3(0, 0, 0));
        if (b->pendingAngularAcceleration.sqrMagnitude() > 0.0f) {
            body.setAngularVelocity(body.getAngularVelocity() +
                                    Bt(b->pendingAngularAcceleration * dt) * body.getAngularFactor());
            b->pendingAngularAcceleration = Vector3::zero;
        }
        ClampAngular(body, rb.maxAngularVelocity);
    }
    world_->stepSimulation(dt, 0, dt);
    // Bullet refreshes bounds before it integrates, so the moved bodies' bounds would lag a
    // step behind for the trigger tests and queries that follow.
    world_->updateAabbs();
    WriteBack();
    DetectAndDispatch();
}

void PhysicsWorld::WriteBack()
{
    for (auto& bp : bodies_) {
        if (!bp) continue;
        BodyEntry& b = *bp;
        Transform& t = b.rigidbody->transform();
        if (b.kinematic) {
            if (b.hasTargetPosition || b.hasTargetRotation) {
                const btTransform& w = b.body->getWorldTransform();
                t.SetPositionAndRotation(En(w.getOrigin()), En(w.getRotation()));
            }
        } else if (b.body->isActive() || b.hasTargetPosition || b.hasTargetRotation) {
            ClampAngular(*b.body, b.rigidbody->maxAngularVelocity);
            const btTransform& w = b.body->getWorldTransform();
            t.SetPositionAndRotation(En(w.getOrigin()), En(w.getRotation()).normalized());
            b.writtenPosition = t.position();
            b.writtenRotation = t.rotation();
            b.written = true;
        }
        b.hasTargetPosition = b.hasTargetRotation = false;
    }
    // Triggers and plain colliders under moving bodies follow them.
    for (auto& e : colliders_)
        if (e && e->standalone && e->attachedSlot >= 0) SyncStandalonePose(*e);
}

namespace {

// What one object (a trigger's own, or a query's probe) touches.
struct ProbeContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != self; }
    // The collider on the other side of a point that touches; null for a point still apart.
    PhysicsWorld::ColliderEntry* Touched(const btManifoldPoint& cp, const btCollisionObjectWrapper* w0,
                                         const btCollisionObjectWrapper* w1) const
    {
        if (cp.getDistance() > 0.0f) return nullptr;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        return EntryOfShape(other->getCollisionShape());
    }
};

struct TriggerContacts final : ProbeContacts {
    const PhysicsWorld::ColliderEntry* me = nullptr;
    std::vector<PhysicsWorld::ColliderEntry*> found;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override
    {
        auto* e = Touched(cp, w0, w1);
        if (!e || e == me || !e->collider) return 0;
        if (me->attachedSlot >= 0 && e->attachedSlot == me->attachedSlot) return 0; // parts of one body
        if (!Physics::LayersCollide(me->layer, e->layer)) return 0;
        if (std::find(found.begin(), found.end(), e) == found.end()) found.push_back(e);
        return 0;
    }
};

// Every component of the collider's object, and of its body's object when that is another.
std::vector<Ref<Component>> Receivers(Collider& c)
{
    std::vector<Ref<Component>> out;
    SceneObject* o = c.sceneObject();
    if (!o || o->isDestroyRequested()) return out;
    for (size_t i = 0; i < o->componentCount(); ++i) out.emplace_back(o->componentAt(i));
    if (Rigidbody* rb = c.attachedRigidbody()) {
        SceneObject* ro = rb->sceneObject();
        if (ro != o && !ro->isDestroyRequested())
            for (size_t i = 0; i < ro->componentCount(); ++i) out.emplace_back(ro->componentAt(i));
    }
    return out;
}

enum class Phase { Enter, Stay, Exit };

void DeliverTrigger(Phase phase, const Ref<Collider>& self, const Ref<Collider>& other)
{
    Collider* s = self.get();
    if (!s || !other) return;
    for (const Ref<Component>& r : Receivers(*s)) {
        Component* comp = r.get();
        Collider* o = other.get();
        if (!o) return;
        if (!comp || comp->isDestroyRequested()) continue;
        switch (phase) {
        case Phase::Enter: comp->OnTriggerEnter(*o); break;
        case Phase::Stay: comp->OnTriggerStay(*o); break;
        case Phase::Exit: comp->OnTriggerExit(*o); break;
        }
    }
}

void DeliverCollision(Phase phase, const Ref<Collider>& self, const Collision& collision)
{
    Collider* s = self.get();
    if (!s || !collision.collider) return;
    for (const Ref<Component>& r : Receivers(*s)) {
        Component* comp = r.get();
        if (!collision.collider) return;
        if (!comp || comp->isDestroyRequested()) continue;
        switch (phase) {
        case Phase::Enter: comp->OnCollisionEnter(collision); break;
        case Phase::Stay: comp->OnCollisionStay(collision); break;
        case Phase::Exit: comp->OnCollisionExit(collision); break;
        }
    }
}

Collision ExitCollision(Collider* other)
{
    Collision c;
    c.collider = other;
    if (other) c.rigidbody = other->attachedRigidbody();
    return c;
}

} // namespace

void PhysicsWorld::DetectAndDispatch()
{
    // Trigger overlaps: every enabled trigger against everything its volume touches, whatever
    // the bodies' motion types (a kinematic camera collider entering a static portal slab).
    std::vector<Pair> triggers;
    std::unordered_set<uint64_t> seen;
    auto pairKey = [](uint64_t k0, uint64_t k1) { return k0 * 0x9E3779B97F4A7C15ull ^ k1; };
    for (auto& ep : colliders_) {
        if (!ep || !ep->standalone || !ep->trigger) continue;
        TriggerContacts cb;
        cb.self = ep->standalone.get();
        cb.me = ep.get();
        world_->contactTest(ep->standalone.get(), cb);
        for (ColliderEntry* other : cb.found) {
            uint64_t k0 = KeyOf(ep->collider), k1 = KeyOf(other->collider);
            Ref<Collider> a(ep->collider), b(other->collider);
            if (k1 < k0) {
                std::swap(k0, k1);
                std::swap(a, b);
            }
            if (!seen.insert(pairKey(k0, k1)).second) continue;
            Pair p;
            p.a = a;
            p.b = b;
            p.key0 = k0;
            p.key1 = k1;
            triggers.push_back(std::move(p));
        }
    }

    // Solid contacts from Bullet's manifolds, grouped per collider pair.
    std::vector<Pair> contacts;
    std::unordered_map<uint64_t, size_t> contactIndex;
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() > kContactSlop) continue;
            ColliderEntry* e0 = EntryOfChild(o0, pt.m_index0);
            ColliderEntry* e1 = EntryOfChild(o1, pt.m_index1);
            if (!e0 || !e1 || !e0->collider || !e1->collider || e0 == e1) continue;
            uint64_t k0 = KeyOf(e0->collider), k1 = KeyOf(e1->collider);
            const btCollisionObject* ob0 = o0;
            const btCollisionObject* ob1 = o1;
            btVector3 normalOnB = pt.m_normalWorldOnB; // points from o1 towards o0
            if (k1 < k0) {
                std::swap(k0, k1);
                std::swap(e0, e1);
                std::swap(ob0, ob1);
                normalOnB = -normalOnB;
            }
            const uint64_t key = pairKey(k0, k1);
            auto [it, inserted] = contactIndex.try_emplace(key, contacts.size());
            if (inserted) {
                Pair p;
                p.a = e0->collider;
                p.b = e1->collider;
                p.key0 = k0;
                p.key1 = k1;
                // As the two met, not after the solver has stopped them.
                auto velocityOf = [](const btCollisionObject* o) {
                    const BodyEntry* b = BodyOf(o);
                    return b ? b->velocityBeforeStep : Vector3::zero;
                };
                const Vector3 v0 = velocityOf(ob0), v1 = velocityOf(ob1);
                p.collisionA.collider = e1->collider;
                p.collisionA.rigidbody = e1->collider->attachedRigidbody();
                p.collisionA.relativeVelocity = v1 - v0;
                p.collisionB.collider = e0->collider;
                p.collisionB.rigidbody = e0->collider->attachedRigidbody();
                p.collisionB.relativeVelocity = v0 - v1;
                contacts.push_back(std::move(p));
            }
            Pair& p = contacts[it->second];
            const Vector3 point = En((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            const Vector3 n = En(normalOnB);
            const float impulse = pt.getAppliedImpulse();
            p.collisionA.contacts.push_back({point, n, pt.getDistance(), p.a, p.b});
            p.collisionB.contacts.push_back({point, -n, pt.getDistance(), p.b, p.a});
            p.collisionA.impulse += n * impulse;
            p.collisionB.impulse -= n * impulse;
        }
    }

    // Enter and stay in the order found, then exits of the pairs that ended.
    struct Event {
        bool trigger;
        Phase phase;
        Pair pair;
    };
    std::vector<Event> events;
    auto diff = [&](std::vector<Pair>& previous, std::vector<Pair>& current, bool trigger) {
        std::unordered_set<uint64_t> before, now;
        for (const Pair& p : previous) before.insert(pairKey(p.key0, p.key1));
        for (const Pair& p : current) {
            now.insert(pairKey(p.key0, p.key1));
            events.push_back({trigger, before.count(pairKey(p.key0, p.key1)) ? Phase::Stay : Phase::Enter, p});
        }
        for (const Pair& p : previous)
            if (!now.count(pairKey(p.key0, p.key1))) events.push_back({trigger, Phase::Exit, p});
        previous = std::move(current);
    };
    diff(triggerPairs_, triggers, true);
    diff(collisionPairs_, contacts, false);

    for (Event& ev : events) {
        if (ev.trigger) {
            DeliverTrigger(ev.phase, ev.pair.a, ev.pair.b);
            DeliverTrigger(ev.phase, ev.pair.b, ev.pair.a);
        } else {
            if (ev.phase == Phase::Exit) {
                ev.pair.collisionA.contacts.clear();
                ev.pair.collisionB.contacts.clear();
                ev.pair.collisionA.impulse = ev.pair.collisionB.impulse = Vector3::zero;
            }
            DeliverCollision(ev.phase, ev.pair.a, ev.pair.collisionA);
            DeliverCollision(ev.phase, ev.pair.b, ev.pair.collisionB);
        }
    }
}

void PhysicsWorld::FlushPairsOf(Collider& c)
{
    const uint64_t key = KeyOf(&c);
    struct Ended {
        bool trigger;
        Ref<Collider> partner;
    };
    std::vector<Ended> ended;
    auto take = [&](std::vector<Pair>& pairs, bool trigger) {
        std::erase_if(pairs, [&](const Pair& p) {
            if (p.key0 != key && p.key1 != key) return false;
            ended.push_back({trigger, p.key0 == key ? p.b : p.a});
            return true;
        });
    };
    take(triggerPairs_, true);
    take(collisionPairs_, false);
    // Both sides hear it; components that are going away themselves are skipped.
    const Ref<Collider> self(&c);
    for (const Ended& e : ended) {
        if (e.trigger) {
            DeliverTrigger(Phase::Exit, e.partner, self);
            DeliverTrigger(Phase::Exit, self, e.partner);
        } else {
            DeliverCollision(Phase::Exit, e.partner, ExitCollision(&c));
            DeliverCollision(Phase::Exit, self, ExitCollision(e.partner.get()));
        }
    }
}

// ---------------------------------------------------------------- rigidbody operations

PhysicsWorld::BodyEntry* PhysicsWorld::Prepared(Rigidbody& rb)
{
    BodyEntry* b = Entry(rb);
    if (b) Reconcile(*b);
    return b;
}

Vector3 PhysicsWorld::Velocity(Rigidbody& rb)
{
    BodyEntry* b = Prepared(rb);
    return b ? En(b->body->getLinearVelocity()) : Vector3::zero;
}

void PhysicsWorld::SetVelocity(Rigidbody& rb, Vector3 v)
{
    BodyEntry* b = Prepared(rb);
    if (!b || b->kinematic) return;
    b->body->setLinearVelocity(Bt(v) * b->body->getLinearFactor());
    if (v.sqrMagnitude() > 0) b->body->activate(true);
}

Vector3 PhysicsWorld::AngularVelocity(Rigidbody& rb)
{
    BodyEntry* b = Prepared(rb);
    return b ? En(b->body->getAngularVelocity()) : Vector3::zero;
}

void PhysicsWorld::SetAngularVelocity(Rigidbody& rb, Vector3 w)
{
    BodyEntry* b = Prepared(rb);
    if (!b || b->kinematic) return;
    b->body->setAngularVelocity(Bt(w) * b->body->getAngularFactor());
    if (w.sqrMagnitude() > 0) b->body->activate(true);
}

void PhysicsWorld::AddForce(Rigidbody& rb, Vector3 force, ForceMode mode)
{
    BodyEntry* b = Prepared(rb);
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
    BodyEntry* b = Prepared(rb);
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
    BodyEntry* b = Prepared(rb);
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
    BodyEntry* b = Prepared(rb);
    if (!b) return;
    b->hasTargetPosition = true;
    b->targetPosition = position;
    b->kinematicAsleep = false;
}

void PhysicsWorld::MoveRotation(Rigidbody& rb, Quaternion rotation)
{
    BodyEntry* b = Prepared(rb);
    if (!b) return;
    b->hasTargetRotation = true;
    b->targetRotation = rotation.normalized();
    b->kinematicAsleep = false;
}

bool PhysicsWorld::BodyPose(Rigidbody& rb, Vector3& position, Quaternion& rotation)
{
    BodyEntry* b = Prepared(rb);
    if (!b) return false;
    const btTransform& t = b->body->getWorldTransform();
    position = En(t.getOrigin());
    rotation = En(t.getRotation());
    return true;
}

bool PhysicsWorld::IsSleeping(Rigidbody& rb)
{
    BodyEntry* b = Prepared(rb);
    if (!b) return false;
    if (b->kinematic) return b->kinematicAsleep;
    return !b->body->isActive();
}

void PhysicsWorld::Sleep(Rigidbody& rb)
{
    BodyEntry* b = Prepared(rb);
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
    BodyEntry* b = Prepared(rb);
    if (!b) return;
    b->kinematicAsleep = false;
    if (!b->kinematic) {
        b->body->forceActivationState(ACTIVE_TAG);
        b->body->activate(true);
    }
}

// ---------------------------------------------------------------- queries

namespace {

// Query hits come from a shape of the object: a compound's child, or the object's own shape.
const PhysicsWorld::ColliderEntry* EntryOfHit(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info)
{
    return EntryOfChild(o, info ? info->m_triangleIndex : -1);
}

btVector3 HitNormal(const btCollisionObject* o, const btVector3& normal, bool normalInWorldSpace)
{
    const btVector3 n = normalInWorldSpace ? normal : o->getWorldTransform().getBasis() * normal;
    return n.length2() > 0 ? n.normalized() : n;
}

// A collider is reported once, at its nearest entry.
void KeepNearest(std::vector<RaycastHit>& out, const RaycastHit& hit)
{
    for (RaycastHit& old : out)
        if (old.collider == hit.collider) {
            if (hit.distance < old.distance) old = hit;
            return;
        }
    out.push_back(hit);
}

struct RayCollector final : btCollisionWorld::RayResultCallback {
    btVector3 from, to;
    float length = 0;
    int32_t mask = -1;
    bool triggers = true;
    bool nearestOnly = false;
    std::vector<RaycastHit>* out = nullptr;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        const auto* e = EntryOfHit(r.m_collisionObject, r.m_localShapeInfo);
        if (!Accept(e, mask, triggers)) return m_closestHitFraction;
        // Bullet may or may not report the far side of a shape the ray starts in; such a
        // collider is never a surface the ray enters (RaycastAll adds it at distance 0).
        if (e->collider->ContainsPoint(En(from))) return m_closestHitFraction;
        KeepNearest(*out, {e->collider, En(from.lerp(to, r.m_hitFraction)),
                           En(HitNormal(r.m_collisionObject, r.m_hitNormalLocal, normalInWorldSpace)),
                           r.m_hitFraction * length});
        m_collisionObject = r.m_collisionObject;
        if (nearestOnly) {
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

struct SweepCollector final : btCollisionWorld::ConvexResultCallback {
    float length = 0;
    int32_t mask = -1;
    bool triggers = true;
    std::vector<Collider*> skip; // already reported as overlapping at the start
    std::vector<RaycastHit>* out = nullptr;

    bool needsCollision(btBroadphaseProxy*) const override { return true; }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        const auto* e = EntryOfHit(r.m_hitCollisionObject, r.m_localShapeInfo);
        if (!Accept(e, mask, triggers)) return m_closestHitFraction;
        if (std::find(skip.begin(), skip.end(), e->collider) != skip.end()) return m_closestHitFraction;
        KeepNearest(*out, {e->collider, En(r.m_hitPointLocal),
                           En(HitNormal(r.m_hitCollisionObject, r.m_hitNormalLocal, normalInWorldSpace)),
                           r.m_hitFraction * length});
        return m_closestHitFraction;
    }
};

struct OverlapCollector final : ProbeContacts {
    int32_t mask = -1;
    bool triggers = true;
    bool stopAtFirst = false;
    std::vector<Collider*>* out = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return !(stopAtFirst && !out->empty()) && ProbeContacts::needsCollision(proxy);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override
    {
        auto* e = Touched(cp, w0, w1);
        if (!Accept(e, mask, triggers)) return 0;
        if (std::find(out->begin(), out->end(), e->collider) == out->end()) out->push_back(e->collider);
        return 0;
    }
};

} // namespace

void PhysicsWorld::RayAll(Vector3 from, Vector3 dir, float maxDistance, int32_t mask, bool triggers,
                          bool nearestOnly, std::vector<RaycastHit>& out)
{
    const float length = std::min(maxDistance, kMaxQueryDistance);
    if (!(length > 0) || dir.sqrMagnitude() == 0 || !Finite(from) || !Finite(dir)) return;
    RayCollector cb;
    cb.from = Bt(from);
    cb.to = Bt(from + dir * length);
    cb.length = length;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.nearestOnly = nearestOnly;
    cb.out = &out;
    world_->rayTest(cb.from, cb.to, cb);
}

void PhysicsWorld::StartInside(Vector3 point, int32_t mask, bool triggers, Vector3 dir, std::vector<RaycastHit>& out)
{
    if (!Finite(point) || !Finite(dir)) return;
    AabbCollector near;
    const btVector3 p = Bt(point), e(1e-4f, 1e-4f, 1e-4f);
    broadphase_->aabbTest(p - e, p + e, near);
    for (btCollisionObject* o : near.found) {
        auto consider = [&](const ColliderEntry* entry) {
            if (Accept(entry, mask, triggers) && entry->collider->ContainsPoint(point))
                KeepNearest(out, {entry->collider, point, -dir, 0.0f});
        };
        if (auto* s = StandaloneOf(o)) consider(s);
        else if (auto* b = BodyOf(o))
            for (uint32_t slot : b->children) consider(colliders_[slot].get());
    }
}

void PhysicsWorld::SphereAll(Vector3 from, float radius, Vector3 dir, float maxDistance, int32_t mask, bool triggers,
                             bool includeStartOverlaps, std::vector<RaycastHit>& out)
{
    const float length = std::min(maxDistance, kMaxQueryDistance);
    if (!(radius > 0) || !std::isfinite(radius) || dir.sqrMagnitude() == 0 || !Finite(from) || !Finite(dir)) return;
    btSphereShape sphere(radius);
    std::vector<Collider*> overlapping;
    Overlap(sphere, from, Quaternion::identity, mask, triggers, false, overlapping);
    if (includeStartOverlaps)
        for (Collider* c : overlapping) out.push_back({Ref<Collider>(c), from, -dir, 0.0f});
    if (!(length > 0)) return;
    SweepCollector cb;
    cb.skip = std::move(overlapping);
    cb.length = length;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.out = &out;
    const btTransform start = Pose(from, Quaternion::identity);
    const btTransform end = Pose(from + dir * length, Quaternion::identity);
    world_->convexSweepTest(&sphere, start, end, cb);
}

void PhysicsWorld::Overlap(btCollisionShape& shape, Vector3 position, Quaternion rotation, int32_t mask, bool triggers,
                           bool stopAtFirst, std::vector<Collider*>& out)
{
    if (!Finite(position)) return;
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(Pose(position, rotation));
    OverlapCollector cb;
    cb.self = &probe;
    cb.mask = mask;
    cb.triggers = triggers;
    cb.stopAtFirst = stopAtFirst;
    cb.out = &out;
    world_->contactTest(&probe, cb);
}

} // namespace engine
