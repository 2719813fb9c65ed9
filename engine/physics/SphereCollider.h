#pragma once
// A sphere collider; the radius scales with the object's largest scale axis.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderGeometry Geometry() const override;
};

} // namespace engine
