#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(CapsuleCollider, Collider, radius, height, direction)

ColliderGeometry CapsuleCollider::Geometry() const
{
    const Vector3 s = transform().lossyScale();
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Capsule;
    g.axis = std::clamp(int(direction), 0, 2); // an out-of-range direction reads as the nearest axis
    float across = 0.0f;
    for (int i = 0; i < 3; ++i)
        if (i != g.axis) across = std::max(across, std::abs(s[i]));
    g.radius = std::abs(radius) * across;
    const float half = std::abs(height) * std::abs(s[g.axis]) * 0.5f;
    g.halfCylinder = std::max(0.0f, half - g.radius);
    return g;
}

} // namespace engine
