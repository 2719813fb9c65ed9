#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(BoxCollider, Collider, size)

ColliderGeometry BoxCollider::Geometry() const
{
    const Vector3 s = Vector3::Scale(size, transform().lossyScale());
    ColliderGeometry g;
    g.kind = ColliderGeometry::Kind::Box;
    g.halfExtents = {std::abs(s.x) * 0.5f, std::abs(s.y) * 0.5f, std::abs(s.z) * 0.5f};
    return g;
}

} // namespace engine
