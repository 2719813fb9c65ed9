#include "engine/physics/Rigidbody.h"

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Bounds.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

ENGINE_ENUM(ForceMode, Force, Acceleration, Impulse, VelocityChange)
ENGINE_ENUM(RigidbodyConstraints, None, FreezePositionX, FreezePositionY, FreezePositionZ, FreezeRotationX,
            FreezeRotationY, FreezeRotationZ, FreezePosition, FreezeRotation, FreezeAll)
ENGINE_ENUM(CollisionDetectionMode, Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative)
ENGINE_FIELDS(Rigidbody, Component, mass, drag, angularDrag, useGravity, isKinematic, constraints,
              collisionDetectionMode, maxAngularVelocity)

namespace {
// The world when this body is in it; operations on a body outside a world do nothing.
PhysicsWorld* WorldOf(const Rigidbody& rb)
{
    PhysicsWorld* w = PhysicsWorld::Existing();
    return w && w->IsRegistered(rb) ? w : nullptr;
}
} // namespace

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(*this); }

void Rigidbody::OnDisable()
{
    if (PhysicsWorld* w = PhysicsWorld::Existing()) w->Unregister(*this);
    worldSlot_ = -1;
}

Vector3 Rigidbody::velocity() const
{
    auto* w = WorldOf(*this);
    return w ? w->Velocity(const_cast<Rigidbody&>(*this)) : Vector3::zero;
}

void Rigidbody::SetVelocity(Vector3 v)
{
    if (auto* w = WorldOf(*this)) w->SetVelocity(*this, v);
}

Vector3 Rigidbody::angularVelocity() const
{
    auto* w = WorldOf(*this);
    return w ? w->AngularVelocity(const_cast<Rigidbody&>(*this)) : Vector3::zero;
}

void Rigidbody::SetAngularVelocity(Vector3 v)
{
    if (auto* w = WorldOf(*this)) w->SetAngularVelocity(*this, v);
}

void Rigidbody::AddForce(Vector3 force, ForceMode mode)
{
    if (auto* w = WorldOf(*this)) w->AddForce(*this, force, mode);
}

void Rigidbody::AddRelativeForce(Vector3 force, ForceMode mode)
{
    if (auto* w = WorldOf(*this)) w->AddForce(*this, rotation() * force, mode);
}

void Rigidbody::AddTorque(Vector3 torque, ForceMode mode)
{
    if (auto* w = WorldOf(*this)) w->AddTorque(*this, torque, mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 worldPosition, ForceMode mode)
{
    if (auto* w = WorldOf(*this)) w->AddForceAtPosition(*this, force, worldPosition, mode);
}

void Rigidbody::MovePosition(Vector3 p)
{
    if (auto* w = WorldOf(*this)) w->MovePosition(*this, p);
}

void Rigidbody::MoveRotation(Quaternion q)
{
    if (auto* w = WorldOf(*this)) w->MoveRotation(*this, q);
}

Vector3 Rigidbody::position() const
{
    Vector3 p;
    Quaternion q;
    if (auto* w = WorldOf(*this); w && w->BodyPose(const_cast<Rigidbody&>(*this), p, q)) return p;
    return transform().position();
}

Quaternion Rigidbody::rotation() const
{
    Vector3 p;
    Quaternion q;
    if (auto* w = WorldOf(*this); w && w->BodyPose(const_cast<Rigidbody&>(*this), p, q)) return q;
    return transform().rotation();
}

Vector3 Rigidbody::ClosestPointOnBounds(Vector3 point) const
{
    Bounds box;
    bool any = false;
    for (Collider* c : sceneObject()->GetComponentsInChildren<Collider>()) {
        if (!c->isActiveAndEnabled() || c->attachedRigidbody() != this) continue;
        if (any) box.Encapsulate(c->bounds());
        else box = c->bounds(), any = true;
    }
    return any ? box.ClosestPoint(point) : transform().position();
}

bool Rigidbody::IsSleeping() const
{
    auto* w = WorldOf(*this);
    return w && w->IsSleeping(const_cast<Rigidbody&>(*this));
}

void Rigidbody::Sleep()
{
    if (auto* w = WorldOf(*this)) w->Sleep(*this);
}

void Rigidbody::WakeUp()
{
    if (auto* w = WorldOf(*this)) w->WakeUp(*this);
}

} // namespace engine
