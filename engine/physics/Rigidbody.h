#pragma once
// A rigid body driven by the physics step. Dynamic bodies move their object's transform after
// each step; kinematic ones follow it (or MovePosition/MoveRotation) and push dynamic bodies.
// The colliders on its object and on descendants without a body of their own form its shape.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

// How AddForce and AddTorque read their vector.
enum class ForceMode : int32_t {
    Force = 0,          // newtons, spread over the next step, scaled by 1/mass
    Acceleration = 5,   // metres per second squared over the next step, mass ignored
    Impulse = 1,        // newton-seconds at once, scaled by 1/mass
    VelocityChange = 2, // metres per second at once, mass ignored
};

// Freeze flags; combine with |.
enum class RigidbodyConstraints : int32_t {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b)
{
    return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag)
{
    return (static_cast<int32_t>(set) & static_cast<int32_t>(flag)) == static_cast<int32_t>(flag);
}

// Continuous modes sweep fast bodies so they do not tunnel through thin colliders.
enum class CollisionDetectionMode : int32_t { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };

class Rigidbody : public Component {
public:
    // Settings; each may be changed at any time. A change applies at the next physics step,
    // or at once when another method of this body is called first (so a switch to dynamic
    // applies before a velocity set in the same frame).
    float mass = 1.0f;
    float drag = 0.0f;        // linear damping per second
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
    float maxAngularVelocity = 7.0f; // radians per second

    Vector3 velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(Vector3 w);

    // Forces and velocity changes are ignored on a kinematic body; each wakes a dynamic one.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode = ForceMode::Force);

    // Moves the body to the pose during the next physics step, so triggers along the way see
    // it. Meant for kinematic bodies; a dynamic body is placed there.
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rotation);
    // The body's pose as of the last physics step (or the transform before the first).
    Vector3 position() const;
    Quaternion rotation() const;
    // The point of the box around this body's enabled colliders nearest `point` (the point itself
    // when inside); the object's position when no collider belongs to the body.
    Vector3 ClosestPointOnBounds(Vector3 point) const;

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    int32_t worldSlot_ = -1;
    uint32_t worldGeneration_ = 0;
};

} // namespace engine
