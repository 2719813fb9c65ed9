#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(SphereCollider, Collider, radius)

ColliderGeometry SphereCollider::Geometry() const
{
    const Vector3 s = transform().lossyScale();
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Sphere;
    g.radius = std::abs(radius) * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
    return g;
}

} // namespace engine
