#include "engine/math/Vector3.h"

#include "engine/math/Mathf.h"

namespace engine {

namespace {

// Rodrigues rotation about a unit axis; used where pulling in Quaternion would be circular.
Vector3 RotateAbout(Vector3 v, Vector3 unitAxis, float radians) {
    const float c = std::cos(radians);
    const float s = std::sin(radians);
    return v * c + Vector3::Cross(unitAxis, v) * s + unitAxis * (Vector3::Dot(unitAxis, v) * (1.0f - c));
}

Vector3 AnyPerpendicular(Vector3 unit) {
    const Vector3 candidate = Mathf::Abs(unit.x) < 0.9f ? Vector3::right : Vector3::up;
    return Vector3::Cross(unit, candidate).normalized();
}

}  // namespace

Vector3 Vector3::normalized() const {
    const float m = magnitude();
    return m > 1e-5f ? Vector3{x / m, y / m, z / m} : Vector3{};
}

float Vector3::Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

Vector3 Vector3::Slerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    const float magA = a.magnitude();
    const float magB = b.magnitude();
    if (magA < 1e-5f || magB < 1e-5f) return LerpUnclamped(a, b, t);
    const Vector3 dirA = a / magA;
    const Vector3 dirB = b / magB;
    const float angle = Angle(dirA, dirB) * Mathf::Deg2Rad;
    if (angle < 1e-6f) return LerpUnclamped(a, b, t);
    Vector3 axis = Cross(dirA, dirB);
    axis = axis.sqrMagnitude() > 1e-12f ? axis.normalized() : AnyPerpendicular(dirA);
    return RotateAbout(dirA, axis, angle * t) * Mathf::LerpUnclamped(magA, magB, t);
}

Vector3 Vector3::MoveTowards(Vector3 current, Vector3 target, float maxDistanceDelta) {
    const Vector3 delta = target - current;
    const float sqrDist = delta.sqrMagnitude();
    if (sqrDist == 0.0f || (maxDistanceDelta >= 0.0f && sqrDist <= maxDistanceDelta * maxDistanceDelta)) return target;
    return current + delta / std::sqrt(sqrDist) * maxDistanceDelta;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
    smoothTime = Mathf::Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const Vector3 originalTarget = target;
    const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
    target = current - change;

    const Vector3 temp = (currentVelocity + omega * change) * deltaTime;
    currentVelocity = (currentVelocity - omega * temp) * decay;
    Vector3 output = target + (change + temp) * decay;

    // Past the target means the step direction flipped: snap and stop.
    if (Dot(originalTarget - current, output - originalTarget) > 0.0f) {
        output = originalTarget;
        currentVelocity = Vector3::zero;
    }
    return output;
}

Vector3 Vector3::SmoothDamp(Vector3 current, Vector3 target, Vector3& currentVelocity, float smoothTime,
                            float deltaTime) {
    return SmoothDamp(current, target, currentVelocity, smoothTime, Mathf::Infinity, deltaTime);
}

float Vector3::Angle(Vector3 from, Vector3 to) {
    // atan2 of |cross| and dot stays accurate near 0 and 180 where acos does not,
    // and yields 0 for zero vectors.
    return std::atan2(Cross(from, to).magnitude(), Dot(from, to)) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(Vector3 from, Vector3 to, Vector3 axis) {
    const float angle = Angle(from, to);
    return Dot(axis, Cross(from, to)) < 0.0f ? -angle : angle;
}

Vector3 Vector3::Project(Vector3 vector, Vector3 onNormal) {
    const float sqr = Dot(onNormal, onNormal);
    if (sqr < 1e-15f) return Vector3::zero;
    return onNormal * (Dot(vector, onNormal) / sqr);
}

Vector3 Vector3::ProjectOnPlane(Vector3 vector, Vector3 planeNormal) { return vector - Project(vector, planeNormal); }

Vector3 Vector3::ClampMagnitude(Vector3 v, float maxLength) {
    const float sqr = v.sqrMagnitude();
    if (sqr > maxLength * maxLength) return v / std::sqrt(sqr) * maxLength;
    return v;
}

void Vector3::OrthoNormalize(Vector3& normal, Vector3& tangent) {
    normal = normal.normalized();
    if (normal == Vector3::zero) normal = Vector3::forward;
    tangent = ProjectOnPlane(tangent, normal).normalized();
    if (tangent == Vector3::zero) tangent = AnyPerpendicular(normal);
}

}  // namespace engine
