#pragma once
// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
// World values are cached and recomputed lazily when an ancestor changes.

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

enum class Space : int32_t { World = 0, Self = 1 };

class Transform : public Component {
public:
    Transform() = default;
    ~Transform() override;

    // Local values.
    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocalEulerAngles(const Vector3& e);
    void SetLocalPositionAndRotation(const Vector3& p, const Quaternion& q);

    // World values.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& e);
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 right() const { return rotation() * Vector3::right; }
    Vector3 up() const { return rotation() * Vector3::up; }
    void SetForward(const Vector3& f);
    void SetUp(const Vector3& u);
    void SetRight(const Vector3& r);

    const Matrix4x4& localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;

    Vector3 TransformPoint(const Vector3& p) const;
    Vector3 InverseTransformPoint(const Vector3& p) const;
    Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(const Vector3& d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(const Vector3& v) const;
    Vector3 InverseTransformVector(const Vector3& v) const;

    void Translate(const Vector3& delta, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up);

    // Hierarchy.
    Transform* parent() const { return parent_; }
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    Transform* root() const;
    size_t childCount() const { return children_.size(); }
    Transform* GetChild(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    // Path of child names separated by '/', relative to this transform; none when missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const; // true for itself, as engine users expect
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    void DetachChildren();

    // Set whenever the transform or an ancestor changes; cleared by whoever reads it.
    bool hasChanged = true;
    // Counts changes of the world pose (this transform's or an ancestor's), for any number of
    // readers: each keeps the count it last saw and compares.
    uint32_t changeCount() const { return changeCount_; }

private:
    friend class SceneObject;
    friend class Lifecycle;
    void MarkDirty();
    void UpdateWorld() const;
    void PropagateActive(bool activeInHierarchy);

    Vector3 localPosition_ = Vector3::zero;
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_ = Vector3::one;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    uint32_t changeCount_ = 0;
    mutable bool dirty_ = true;
    mutable Matrix4x4 world_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
};

} // namespace engine
