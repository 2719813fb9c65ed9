#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/ContactHooks.h"

namespace engine {

ENGINE_FIELDS(Collider, Component, isTrigger, center)

namespace {
Vector3 Abs(Vector3 v) { return {std::abs(v.x), std::abs(v.y), std::abs(v.z)}; }
} // namespace

namespace {
uint8_t HooksOf(const SceneObject& o)
{
    uint8_t hooks = 0;
    for (size_t i = 0; i < o.componentCount(); ++i) hooks |= detail::OverriddenContactHooks(*o.componentAt(i));
    return hooks;
}
} // namespace

const Collider::Links& Collider::links() const
{
    const uint64_t version = Component::structureVersion();
    if (links_.version == version) return links_;
    Links l;
    l.version = version;
    if (const SceneObject* self = sceneObject()) {
        for (const SceneObject* o = self; o && !l.nearestBody; o = detail::ParentObject(o))
            l.nearestBody = o->GetComponent<Rigidbody>();
        // Callbacks reach this object and the body's object (see above), whether or not the
        // body is enabled at the time.
        l.hooks = HooksOf(*self);
        if (l.nearestBody && l.nearestBody->sceneObject() != self) l.hooks |= HooksOf(*l.nearestBody->sceneObject());
    }
    links_ = l;
    return links_;
}

Rigidbody* Collider::attachedRigidbody() const
{
    Rigidbody* rb = links().nearestBody;
    return rb && rb->isActiveAndEnabled() ? rb : nullptr;
}

Vector3 Collider::worldCenter() const { return transform().TransformPoint(center); }
Quaternion Collider::worldRotation() const { return transform().rotation(); }

bool Collider::ContainsPoint(Vector3 worldPoint) const
{
    const ColliderGeometry g = Geometry();
    const Vector3 local = Quaternion::Inverse(worldRotation()) * (worldPoint - worldCenter());
    constexpr float kEps = 1e-5f;
    switch (g.kind) {
    case ColliderGeometry::Kind::Box:
        return std::abs(local.x) <= g.halfExtents.x + kEps && std::abs(local.y) <= g.halfExtents.y + kEps &&
               std::abs(local.z) <= g.halfExtents.z + kEps;
    case ColliderGeometry::Kind::Sphere:
        return local.sqrMagnitude() <= (g.radius + kEps) * (g.radius + kEps);
    case ColliderGeometry::Kind::Capsule: {
        Vector3 onAxis = local;
        for (int i = 0; i < 3; ++i) onAxis[i] = i == g.axis ? std::clamp(local[i], -g.halfCylinder, g.halfCylinder) : 0.0f;
        return (local - onAxis).sqrMagnitude() <= (g.radius + kEps) * (g.radius + kEps);
    }
    }
    return false;
}

Bounds Collider::bounds() const
{
    if (!isActiveAndEnabled()) return Bounds(transform().position(), Vector3::zero);
    const ColliderGeometry g = Geometry();
    const Quaternion q = worldRotation();
    const Vector3 ax = Abs(q * Vector3::right), ay = Abs(q * Vector3::up), az = Abs(q * Vector3::forward);
    Vector3 extents;
    switch (g.kind) {
    case ColliderGeometry::Kind::Box:
        extents = ax * g.halfExtents.x + ay * g.halfExtents.y + az * g.halfExtents.z;
        break;
    case ColliderGeometry::Kind::Sphere:
        extents = Vector3::one * g.radius;
        break;
    case ColliderGeometry::Kind::Capsule: {
        const Vector3 axis = g.axis == 0 ? ax : (g.axis == 2 ? az : ay);
        extents = axis * g.halfCylinder + Vector3::one * g.radius;
        break;
    }
    }
    return Bounds(worldCenter(), extents * 2.0f);
}

void Collider::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Collider::OnDisable()
{
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
    worldSlot_ = -1;
}

} // namespace engine
