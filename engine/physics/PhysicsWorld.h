#pragma once
// The Bullet world behind the physics components. An EngineSystem that, at each fixed step,
// brings colliders and kinematic bodies in from their transforms, steps Bullet once, writes
// dynamic bodies back, and raises trigger and collision callbacks. Engine-internal: game code
// uses Rigidbody, the colliders and Physics. Bullet itself stays behind Impl, so nothing that
// includes this header parses it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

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
    bool IsRegistered(const Rigidbody& rb) const;
    // Points in Bullet's contact manifolds, for benchmarks that compare simulations.
    int ContactPointCount() const;

    // Brings every collider and body in from its transform and settings.
    void Sync();
    void SyncIfNeeded();
    // The collision matrix changed: every pair is found anew.
    void MatrixChanged();

    // Queries; hits are unsorted.
    void RayAll(Vector3 from, Vector3 dir, float maxDistance, int32_t mask, bool triggers, bool nearestOnly,
                std::vector<RaycastHit>& out);
    void StartInside(Vector3 point, int32_t mask, bool triggers, Vector3 dir, std::vector<RaycastHit>& out);
    void SphereAll(Vector3 from, float radius, Vector3 dir, float maxDistance, int32_t mask, bool triggers,
                   bool includeStartOverlaps, std::vector<RaycastHit>& out);
    // Colliders touching a box, sphere or capsule of the given dimensions.
    void Overlap(const ColliderGeometry& shape, Vector3 position, Quaternion rotation, int32_t mask, bool triggers,
                 bool stopAtFirst, std::vector<Collider*>& out);

    // Bullet's world and the engine's records of what is in it (detail/PhysicsWorldImpl.h).
    struct Impl;

private:
    PhysicsWorld();
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
