#pragma once
// The Bullet world behind the physics components. An EngineSystem that, at each fixed step,
// brings colliders and kinematic bodies in from their transforms, steps Bullet once, writes
// dynamic bodies back, and raises trigger and collision callbacks. Engine-internal: game code
// uses Rigidbody, the colliders and Physics.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/EngineSystem.h"

namespace engine {

// Bullet keeps a box's margin inside the box; a thin box needs a thinner one.
float BoxMargin(const btVector3& halfExtents);

class PhysicsWorld final : public EngineSystem {
public:
    // The world, created and added to the frame on first use.
    static PhysicsWorld& Get();
    // The world when one exists; null before the first physics component and after shutdown.
    static PhysicsWorld* Existing();

    ~PhysicsWorld() override;
    Slot slot() const override { return Slot::Physics; }
    void PhysicsStep(float dt) override;
    void Shutdown() override;

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);

    // Rigidbody operations; each first applies the body's changed settings.
    Vector3 Velocity(Rigidbody& rb);
    void SetVelocity(Rigidbody& rb, Vector3 v);
    Vector3 AngularVelocity(Rigidbody& rb);
    void SetAngularVelocity(Rigidbody& rb, Vector3 w);
    void AddForce(Rigidbody& rb, Vector3 force, ForceMode mode);
    void AddTorque(Rigidbody& rb, Vector3 torque, ForceMode mode);
    void AddForceAtPosition(Rigidbody& rb, Vector3 force, Vector3 position, ForceMode mode);
    void MovePosition(Rigidbody& rb, Vector3 position);
    void MoveRotation(Rigidbody& rb, Quaternion rotation);
    bool BodyPose(Rigidbody& rb, Vector3& position, Quaternion& rotation);
    bool IsSleeping(Rigidbody& rb);
    void Sleep(Rigidbody& rb);
    void WakeUp(Rigidbody& rb);
    bool IsRegistered(const Rigidbody& rb) const { return Entry(rb) != nullptr; }
    // Points in Bullet's contact manifolds, for benchmarks that compare simulations.
    int ContactPointCount() const;

    // Brings every collider and body in from its transform and settings.
    void Sync();
    void SyncIfNeeded();
    // The collision matrix changed: every pair is found anew.
    void MatrixChanged() { matrixDirty_ = true; structureDirty_ = true; }

    // Queries; hits are unsorted.
    void RayAll(Vector3 from, Vector3 dir, float maxDistance, int32_t mask, bool triggers, bool nearestOnly,
                std::vector<RaycastHit>& out);
    void StartInside(Vector3 point, int32_t mask, bool triggers, Vector3 dir, std::vector<RaycastHit>& out);
    void SphereAll(Vector3 from, float radius, Vector3 dir, float maxDistance, int32_t mask, bool triggers,
                   bool includeStartOverlaps, std::vector<RaycastHit>& out);
    void Overlap(btCollisionShape& shape, Vector3 position, Quaternion rotation, int32_t mask, bool triggers,
                 bool stopAtFirst, std::vector<Collider*>& out);

    struct ColliderEntry;
    struct BodyEntry;

private:
    PhysicsWorld();
    ColliderEntry* Entry(const Collider& c) const;
    BodyEntry* Entry(const Rigidbody& rb) const;
    BodyEntry* Prepared(Rigidbody& rb);

    void UpdateCollider(ColliderEntry& e, uint32_t slot);
    void DetachCollider(ColliderEntry& e);
    void SyncStandalonePose(ColliderEntry& e);
    void WakeBodiesTouching(const btCollisionObject& o);
    void RebuildBodyShape(BodyEntry& b);
    void Reconcile(BodyEntry& b);
    void ApplyMotionType(BodyEntry& b);
    void ApplyFactors(BodyEntry& b);
    void SyncBodyPoseIn(BodyEntry& b);
    void Teleport(BodyEntry& b, const btTransform& t);
    void WriteBack();
    void DetectAndDispatch();
    void FlushPairsOf(Collider& c);
    void AddBodyToWorld(btRigidBody& body);

public:
    struct Pair {
        Ref<Collider> a, b;
        uint64_t key0 = 0, key1 = 0;
        Collision collisionA; // seen from a (other = b)
        Collision collisionB; // seen from b (other = a)
    };

private:
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> pairFilter_;

    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::vector<uint32_t> freeColliderSlots_, freeBodySlots_;
    uint32_t generation_ = 1;

    std::vector<Pair> triggerPairs_;
    std::vector<Pair> collisionPairs_;

    bool structureDirty_ = true;
    bool matrixDirty_ = false;
};

} // namespace engine
