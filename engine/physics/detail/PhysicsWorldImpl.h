#pragma once
// Inside the physics world: Bullet's objects, the engine's records of which collider or body
// each one stands for, and the contact pairs kept from step to step. Included only by the
// physics sources, so Bullet's headers reach no other file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Transform;

namespace detail {

inline btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 En(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion En(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// A collider's handle, which orders the two sides of a contact pair.
inline uint64_t KeyOf(const Object* o) { return (uint64_t(o->handleSlot()) << 32) | o->handleGeneration(); }
// A pose Bullet can take: a broken rotation becomes none.
btTransform Pose(Vector3 p, Quaternion q);
// Bit for bit, unlike Vector3's and Quaternion's tolerant ==: any change of a transform moves
// what Bullet holds.
inline bool Same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool SamePose(Vector3 p, Quaternion q, Vector3 p0, Quaternion q0)
{
    return Same(p, p0) && q.x == q0.x && q.y == q0.y && q.z == q0.z && q.w == q0.w;
}
// The dimensions Bullet can take: no NaN, infinite or vanishing size.
ColliderGeometry Sane(ColliderGeometry g);
// Bullet's shape for a collider's (or a query's) dimensions.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderGeometry& g);

constexpr int kStandalone = 1; // user index of a collider's own collision object
constexpr int kBody = 2;       // user index of a Rigidbody's collision object
// A collider shape's user index is its layer (a query's probe has none).

// Colliders of the same dimensions and layer share one Bullet shape, as a pile of crates would
// in a program written for Bullet alone: the step then reads one shape, not one per crate.
struct ShapeKey {
    ColliderGeometry geometry; // sane
    int layer = 0;
    bool operator==(const ShapeKey& o) const;
};
struct ShapeKeyHash {
    size_t operator()(const ShapeKey& k) const;
};
struct SharedShape {
    std::unique_ptr<btCollisionShape> shape;
    int users = 0;
};

struct ColliderEntry {
    Collider* collider = nullptr;
    Transform* transform = nullptr; // the collider's, which stays for its life
    uint64_t key = 0; // the collider's handle: orders the two sides of a contact pair
    btCollisionShape* shape = nullptr; // shared (see ShapeKey)
    ColliderGeometry geometry;
    bool trigger = false;
    int layer = 0;
    // A collision hook of this collider's listeners is overridden (as of the last look), so its
    // solid contacts are followed from step to step; newlyHeard while catching up.
    bool contactHeard = false;
    bool newlyHeard = false;
    int32_t attachedSlot = -1; // the body whose object (or an ancestor's) carries this collider
    int32_t ownerSlot = -1;    // the body whose compound holds this solid shape
    btTransform local = btTransform::getIdentity(); // pose in the owner body's frame
    Vector3 localPosition;                          // what `local` was made from
    Quaternion localRotation;
    std::unique_ptr<btRigidBody> standalone; // triggers and colliders without a body
    Vector3 lastCenter;
    Quaternion lastRotation;
    // The transform change count and centre of the last pose sync: while both stay, the pose does.
    bool poseSeen = false;
    uint32_t seenChange = 0;
    Vector3 seenCenter;
};

struct BodyEntry {
    Rigidbody* rigidbody = nullptr;
    Ref<Rigidbody> ref;
    Transform* transform = nullptr;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderEntry*> children; // in the order of the compound's child shapes
    uint32_t layerBits = 0;
    bool shapeDirty = true; // also: not yet in the world, which it joins with its first shape
    bool contactHeard = false; // some child collider's collision hooks are heard

    // Settings as applied to Bullet.
    bool kinematic = false;
    float mass = -1.0f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
    float drag = -1.0f, angularDrag = -1.0f;

    bool hasTargetPosition = false, hasTargetRotation = false;
    Vector3 targetPosition;
    Quaternion targetRotation;
    // The pose last written to (or taken from) the transform, and the transform's change
    // count then: while the count stays, nobody has moved the object since.
    bool written = false;
    Vector3 writtenPosition;
    Quaternion writtenRotation;
    uint32_t writtenChange = 0;
    Vector3 pendingAngularAcceleration;
    Vector3 velocityBeforeStep; // what a collision's relative velocity reports
    bool kinematicAsleep = false;
};

inline ColliderEntry* StandaloneOf(const btCollisionObject* o)
{
    return o->getUserIndex() == kStandalone ? static_cast<ColliderEntry*>(o->getUserPointer()) : nullptr;
}
inline BodyEntry* BodyOf(const btCollisionObject* o)
{
    return o->getUserIndex() == kBody ? static_cast<BodyEntry*>(o->getUserPointer()) : nullptr;
}
// The collider behind a shape of the object: a compound's child, or the object's own shape.
ColliderEntry* EntryOfChild(const btCollisionObject* o, int childIndex);

// What one object (a trigger's own, or a query's probe) touches.
struct ProbeContacts : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override { return proxy->m_clientObject != self; }
    // The collider on the other side of a point that touches; null for a point still apart.
    ColliderEntry* Touched(const btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int index0,
                           const btCollisionObjectWrapper* w1, int index1) const
    {
        if (cp.getDistance() > 0.0f) return nullptr;
        if (w0->getCollisionObject() == self) return EntryOfChild(w1->getCollisionObject(), index1);
        return EntryOfChild(w0->getCollisionObject(), index0);
    }
};

// Collision objects whose bounds meet a box, gathered through the broadphase.
struct AabbCollector final : btBroadphaseAabbCallback {
    std::vector<btCollisionObject*> found;
    bool process(const btBroadphaseProxy* proxy) override
    {
        found.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// Two colliders in touch, the one with the smaller handle first.
struct PairKey {
    uint64_t a = 0, b = 0;
    bool operator==(const PairKey&) const = default;
};

// Pair keys to record indices, open addressed: looked up once per pair in touch at every step,
// it must not chase a node per lookup. Handles never have generation 0, so no key is {0, 0}.
class PairIndex {
public:
    // The value stored for the key, inserting `value` when there is none; `inserted` says which.
    uint32_t FindOrInsert(const PairKey& key, uint32_t value, bool& inserted);
    void Erase(const PairKey& key);
    void Clear();

private:
    struct Slot {
        PairKey key;
        uint32_t value = 0;
    };
    size_t Home(const PairKey& key) const;
    void Grow();

    std::vector<Slot> slots_;
    size_t count_ = 0;
};

struct PairRecord {
    PairKey key;
    Ref<Collider> a, b;
    // As last found: the sides' bodies and velocities, which a collision's exit reports.
    Ref<Rigidbody> bodyA, bodyB;
    Vector3 velocityA, velocityB;
    uint32_t seen = 0;   // the step it was last found in
    bool began = false;  // not in touch the step before
    int32_t firstPoint = -1, lastPoint = -1; // this step's contact points, kept when heard
    bool live = false;
};

// Pairs in touch, kept from step to step so that each step tells which began, which went on
// and which ended, in the order they were found. Records keep their index while they live.
class PairSet {
public:
    void BeginStep();
    // The pair's record, found this step; `first` is false when it was already found this step.
    uint32_t Touch(const PairKey& key, bool& first);
    PairRecord& at(uint32_t index) { return records_[index]; }
    // This step's records in the order found.
    const std::vector<uint32_t>& order() const { return order_; }
    // Last step's pairs not found again have ended: `ended` hears each, in last step's order,
    // before it goes.
    template <class Ended>
    void EndStep(Ended&& ended)
    {
        for (uint32_t index : previous_) {
            PairRecord& r = records_[index];
            if (!r.live || r.seen == step_) continue;
            ended(r);
            Release(index);
        }
    }
    // Ends at once every pair `match` picks, in the order found; `ended` hears each first.
    template <class Match, class Ended>
    void EndNow(Match&& match, Ended&& ended)
    {
        std::vector<uint32_t> picked;
        for (uint32_t index : order_)
            if (records_[index].live && match(records_[index])) picked.push_back(index);
        if (picked.empty()) return;
        std::erase_if(order_, [&](uint32_t index) { return std::find(picked.begin(), picked.end(), index) != picked.end(); });
        for (uint32_t index : picked) {
            ended(records_[index]);
            Release(index);
        }
    }
    void Clear();

private:
    void Release(uint32_t index);

    std::vector<PairRecord> records_;
    std::vector<uint32_t> free_;
    PairIndex index_;
    std::vector<uint32_t> order_, previous_;
    uint32_t step_ = 0;
};

enum class Phase { Enter, Stay, Exit };

// One callback of the step for both sides of a pair, written down before any is delivered.
struct ContactEvent {
    bool trigger = false;
    Phase phase = Phase::Enter;
    Ref<Collider> a, b;
    Ref<Rigidbody> bodyA, bodyB;
    Vector3 velocityA, velocityB;
    int32_t firstPoint = -1;
};

// One contact point of this step, seen from side a; the normal points from b towards a.
struct PointRecord {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f;
    float impulse = 0.0f;
    int32_t next = -1;
};

} // namespace detail

struct PhysicsWorld::Impl {
    using ColliderEntry = detail::ColliderEntry;
    using BodyEntry = detail::BodyEntry;

    Impl();
    ~Impl();

    ColliderEntry* Entry(const Collider& c) const;
    BodyEntry* Entry(const Rigidbody& rb) const;
    BodyEntry* Prepared(Rigidbody& rb);

    void Register(Collider& c);
    void Unregister(Collider& c);
    void TakeShape(ColliderEntry& e, const ColliderGeometry& g, int layer);
    void DropShape(ColliderEntry& e);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);

    void Sync();
    // Sync up to the bodies' poses, which Sync and Step bring in each their own way.
    void SyncShapes();
    void SyncDone();
    void UpdateCollider(ColliderEntry& e);
    void DetachCollider(ColliderEntry& e);
    void SyncStandalonePose(ColliderEntry& e);
    void WakeBodiesTouching(const btCollisionObject& o);
    void RebuildBodyShape(BodyEntry& b);
    void Reconcile(BodyEntry& b);
    void ApplyMotionType(BodyEntry& b);
    void ApplyFactors(BodyEntry& b);
    void SyncBodyPoseIn(BodyEntry& b);
    void PrepareForStep(BodyEntry& b, float dt);
    void Teleport(BodyEntry& b, const btTransform& t);
    void AddToWorld(btRigidBody& body);
    void RemoveFromWorld(btRigidBody& body);
    void RefreshLists();
    // Bullet refreshes bounds before it integrates, so after a step the moved bodies' bounds
    // lag behind until a trigger test or query needs them.
    void EnsureBounds();

    void Step(float dt);
    void WriteBack();
    void DetectAndDispatch();
    void FindTriggerPairs();
    void FindContactPairs();
    void ReadManifold(const btPersistentManifold& m, bool catchingUp);
    // Colliders that someone has begun to hear since the last look take up the solid contacts
    // they are already in, from the manifolds as the last step left them (or as this step's
    // detection found them), so that they hear them go on and, later, end. Runs before anything
    // can take an object out of the world, which drops its manifolds.
    void CatchUpListeners();
    void Dispatch();
    void FlushPairsOf(Collider& c);
    // Whether some component would hear the hook for this collider.
    static bool Hears(const Ref<Collider>& c, uint8_t hook);
    void DeliverTrigger(detail::Phase phase, const Ref<Collider>& self, const Ref<Collider>& other);
    void DeliverCollision(detail::Phase phase, const Ref<Collider>& self, const Collision& collision);
    Collision CollisionOf(const detail::ContactEvent& ev, bool sideA) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btOverlapFilterCallback> pairFilter;

    std::unordered_map<detail::ShapeKey, detail::SharedShape, detail::ShapeKeyHash> shapes; // outlives the entries
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    std::vector<uint32_t> freeColliderSlots, freeBodySlots;
    uint32_t generation = 1;
    // Solid contacts are followed only where heard: for none while no collider is.
    bool anyContactHeard = false;
    uint64_t listenersVersion = 0; // Component::structureVersion() at the last look

    // Kept up to date by Sync: what the step walks besides every body.
    std::vector<uint32_t> triggerSlots;  // triggers with their own collision object
    std::vector<uint32_t> followerSlots; // own collision objects that follow a moving body
    bool listsDirty = true;

    detail::PairSet triggerPairs, contactPairs;
    // Per step, reused: the callbacks to deliver and the contact points they report.
    std::vector<detail::ContactEvent> events;
    std::vector<detail::PointRecord> points;
    // Receivers of the callbacks being delivered; a callback that raises more (a collider
    // destroyed at once) stacks its own above them.
    std::vector<Ref<Component>> receivers;

    bool structureDirty = true;
    bool matrixDirty = false;
    // Which body each collider belongs to changes only with the structure (see Sync).
    bool relinking = true;
    uint64_t syncedVersion = 0;
    bool boundsStale = false;
};

} // namespace engine
