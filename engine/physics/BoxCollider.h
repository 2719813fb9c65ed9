#pragma once
// An oriented box collider: `size` in the object's local space around `center`.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vector3 size{1.0f, 1.0f, 1.0f};

    ColliderGeometry Geometry() const override;
};

} // namespace engine
