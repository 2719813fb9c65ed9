#pragma once
// Base of the collision shapes. A collider on its own is a static (or transform-moved) solid
// or trigger volume; under a Rigidbody's object its solid shape joins that body's compound.
// Trigger and collision callbacks reach every component of the collider's object, and of its
// body's object when that is another, enabled or not (so a script can wake itself on contact).

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class Rigidbody;

// The scaled dimensions of a collider's shape, in the collider's own (rotated, unscaled) frame.
struct ColliderGeometry {
    enum class Kind : int32_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vector3 halfExtents;      // box
    float radius = 0.0f;      // sphere and capsule
    float halfCylinder = 0.0f; // capsule: half the straight part between the caps
    int axis = 1;             // capsule: 0 x, 1 y, 2 z
    bool operator==(const ColliderGeometry&) const = default;
};

class Collider : public Component {
public:
    // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) instead of pushing bodies apart.
    // May be switched at any time; the change takes effect at the next physics step.
    bool isTrigger = false;
    // Offset of the shape in the object's local space (scaled with the object).
    Vector3 center;

    // The enabled Rigidbody on this object or its nearest ancestor, if any.
    Rigidbody* attachedRigidbody() const;
    // World axis-aligned bounds of the shape; empty (at the object's position) while the
    // collider is disabled or its object inactive, as engine users expect.
    Bounds bounds() const;
    // The shape's dimensions with the object's scale applied.
    virtual ColliderGeometry Geometry() const = 0;
    // World position and rotation of the shape's centre.
    Vector3 worldCenter() const;
    Quaternion worldRotation() const;
    // True when the world point lies inside the shape (surface included).
    bool ContainsPoint(Vector3 worldPoint) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    // The nearest Rigidbody up the hierarchy (enabled or not) and the contact hooks that the
    // components hearing this collider's callbacks override; looked up again only once
    // components or parents have changed somewhere.
    struct Links {
        uint64_t version = 0;
        Rigidbody* nearestBody = nullptr;
        uint8_t hooks = 0;
    };
    const Links& links() const;

    int32_t worldSlot_ = -1;
    uint32_t worldGeneration_ = 0;
    mutable Links links_;
};

} // namespace engine
