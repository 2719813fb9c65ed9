#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// Unit quaternion for orientations. Rotates with v' = q v q^-1, so in the
// left-handed world a positive yaw about +Y turns +Z towards +X.
struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternion() = default;
    constexpr Quaternion(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static const Quaternion identity;

    constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr const float& operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

    // Applies Z (roll) first, then X (pitch), then Y (yaw):
    // Euler(x, y, z) == AngleAxis(y, up) * AngleAxis(x, right) * AngleAxis(z, forward).
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    // Inverse of Euler with each component in [0, 360). At pitch ±90 the roll is
    // folded into yaw and z is reported as 0.
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 euler) { *this = Euler(euler); }

    // Zero axis gives identity.
    static Quaternion AngleAxis(float angleDegrees, Vector3 axis);
    // angle in [0, 360] such that AngleAxis(angle, axis) reproduces this exact
    // quaternion; identity reports angle 0 about +X.
    void ToAngleAxis(float& angleDegrees, Vector3& axis) const;
    // Shortest rotation taking from's direction to to's; opposite vectors turn
    // 180 degrees about an arbitrary perpendicular axis. Zero input gives identity.
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    // +Z maps to forward and +Y as close to up as possible. Zero forward gives
    // identity; forward parallel to up falls back to world up, or, when looking
    // straight up/down, to the up a pure pitch would give.
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up);

    static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    // Conjugate over squared norm, so it also serves non-unit quaternions; zero gives identity.
    static Quaternion Inverse(Quaternion q);
    // Degrees in [0, 180] between two orientations.
    static float Angle(Quaternion a, Quaternion b);
    // Spherical interpolation along the shortest path.
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    // Normalised linear interpolation along the shortest path: cheaper, non-constant speed.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    // Steps at most maxDegreesDelta towards to, never past it.
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // A zero quaternion normalises to identity.
    static Quaternion Normalize(Quaternion q);
    Quaternion normalized() const { return Normalize(*this); }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Composition: (a * b) * v == a * (b * v), i.e. b is applied first.
constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Expects a unit quaternion.
constexpr Vector3 operator*(Quaternion q, Vector3 v) {
    const Vector3 u{q.x, q.y, q.z};
    const Vector3 t = 2.0f * Vector3::Cross(u, v);
    return v + q.w * t + Vector3::Cross(u, t);
}
inline Quaternion& operator*=(Quaternion& a, Quaternion b) { return a = a * b; }
// q and -q describe the same orientation, so both compare equal.
constexpr bool operator==(Quaternion a, Quaternion b) {
    const float d = Quaternion::Dot(a, b);
    return (d < 0.0f ? -d : d) > 1.0f - 1e-6f;
}
constexpr bool operator!=(Quaternion a, Quaternion b) { return !(a == b); }

}  // namespace engine
