#pragma once
// A capsule collider along one local axis (`direction` 0 x, 1 y, 2 z). `height` is the full
// length including both caps; a height below twice the radius makes a sphere.

#include <cstdint>

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int32_t direction = 1;

    ColliderGeometry Geometry() const override;
};

} // namespace engine
