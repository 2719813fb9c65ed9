#pragma once
// What a solid contact reports to OnCollisionEnter/Stay/Exit: the other collider and body, the
// contact points seen from the receiving side, and how hard the two met.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

// One point of a solid contact; the normal points from the other collider towards this one.
struct ContactPoint {
    Vector3 point;
    Vector3 normal;
    float separation = 0.0f; // negative while the two overlap
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    Ref<Collider> collider;   // the other collider
    Ref<Rigidbody> rigidbody; // the other collider's body; none for a static collider
    Vector3 relativeVelocity; // the other body's velocity minus this one's
    Vector3 impulse;          // total impulse of this step's contacts
    std::vector<ContactPoint> contacts;

    // The other collider's object, or null once it is gone.
    SceneObject* sceneObject() const;
    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
};

} // namespace engine
