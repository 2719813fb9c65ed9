#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneRoots.h"

namespace engine {

Transform::~Transform() = default;

void Transform::MarkDirty()
{
    hasChanged = true;
    ++changeCount_;
    // A dirty transform's whole subtree is already dirty, and each transform in it has counted
    // a change since it was last clean, so a reader that saw it clean sees a new count.
    if (dirty_) return;
    dirty_ = true;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const
{
    if (!dirty_) return;
    const Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    if (parent_) {
        parent_->UpdateWorld();
        world_ = parent_->world_ * local;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
    } else {
        world_ = local;
        worldRotation_ = localRotation_;
    }
    dirty_ = false;
}

void Transform::SetLocalPosition(const Vector3& p)
{
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q)
{
    localRotation_ = q.normalized();
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s)
{
    localScale_ = s;
    MarkDirty();
}
void Transform::SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
void Transform::SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    localPosition_ = p;
    localRotation_ = q.normalized();
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const
{
    UpdateWorld();
    return world_;
}
Matrix4x4 Transform::worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

Vector3 Transform::position() const
{
    UpdateWorld();
    return Vector3{world_.m[12], world_.m[13], world_.m[14]};
}

Quaternion Transform::rotation() const
{
    UpdateWorld();
    return worldRotation_;
}

Vector3 Transform::lossyScale() const
{
    // Exact for unrotated or uniformly scaled chains, which is what content uses.
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
    return s;
}

void Transform::SetPosition(const Vector3& p)
{
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quaternion& q)
{
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetEulerAngles(const Vector3& e) { SetRotation(Quaternion::Euler(e)); }

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q)
{
    if (parent_) {
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = (Quaternion::Inverse(parent_->rotation()) * q).normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.normalized();
    }
    MarkDirty();
}

void Transform::SetForward(const Vector3& f) { SetRotation(Quaternion::LookRotation(f, Vector3::up)); }
void Transform::SetUp(const Vector3& u) { SetRotation(Quaternion::FromToRotation(Vector3::up, u)); }
void Transform::SetRight(const Vector3& r) { SetRotation(Quaternion::FromToRotation(Vector3::right, r)); }

Vector3 Transform::TransformPoint(const Vector3& p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
Vector3 Transform::InverseTransformPoint(const Vector3& p) const
{
    return worldToLocalMatrix().MultiplyPoint3x4(p);
}
Vector3 Transform::TransformVector(const Vector3& v) const { return localToWorldMatrix().MultiplyVector(v); }
Vector3 Transform::InverseTransformVector(const Vector3& v) const
{
    return worldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(const Vector3& delta, Space relativeTo)
{
    SetPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo)
{
    const Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * q);
    else SetRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo)
{
    if (relativeTo == Space::Self) SetLocalRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else SetRotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle)
{
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp)
{
    const Vector3 dir = worldPosition - position();
    if (dir.sqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) { LookAt(target.position(), worldUp); }

Transform* Transform::root() const
{
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const
{
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(std::string_view path) const
{
    const Transform* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->sceneObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const
{
    if (!parent_) return SceneRoots::IndexOf(*sceneObject());
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index)
{
    if (!parent_) {
        SceneRoots::SetIndex(*sceneObject(), index);
        return;
    }
    auto& list = parent_->children_;
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::PropagateActive(bool activeInHierarchy)
{
    sceneObject()->activeInHierarchy_ = activeInHierarchy;
    for (Transform* c : children_)
        c->PropagateActive(activeInHierarchy && c->sceneObject()->activeSelf_);
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays)
{
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(this)) return; // would make a cycle
    StructureChanged();
    SceneObject* o = sceneObject();

    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();

    if (parent_) std::erase(parent_->children_, this);
    else SceneRoots::Unregister(*o);
    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(this);
        SceneRoots::SetSceneOf(*o, newParent->sceneObject()->sceneHandle());
    } else {
        SceneRoots::Register(*o);
    }

    if (worldPositionStays) {
        if (newParent) {
            localPosition_ = newParent->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(newParent->rotation()) * worldRot).normalized();
            const Vector3 ps = newParent->lossyScale();
            auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
            localScale_ = Vector3{div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    dirty_ = false; // so MarkDirty walks the whole subtree again
    MarkDirty();

    const bool wasActive = o->activeInHierarchy_;
    const bool nowActive = o->activeSelf_ && (!newParent || newParent->sceneObject()->activeInHierarchy_);
    if (wasActive != nowActive) {
        PropagateActive(nowActive);
        if (!o->constructing_) {
            if (nowActive) Lifecycle::ActivateHierarchy(*o);
            else Lifecycle::DeactivateHierarchy(*o);
        }
    }
}

void Transform::DetachChildren()
{
    std::vector<Transform*> list = children_;
    for (Transform* c : list) c->SetParent(nullptr, true);
}

} // namespace engine
