#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

// Infinite plane of points p with Dot(normal, p) + distance == 0; normal is unit length.
struct Plane {
    Vector3 normal;
    float distance = 0.0f;

    constexpr Plane() = default;
    Plane(Vector3 inNormal, Vector3 inPoint);
    Plane(Vector3 inNormal, float d);
    // Clockwise winding as seen from the front gives normal = normalize(Cross(b - a, c - a)).
    Plane(Vector3 a, Vector3 b, Vector3 c);

    // Positive on the side the normal points to.
    constexpr float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
    constexpr bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.0f; }
    constexpr bool SameSide(Vector3 a, Vector3 b) const { return GetSide(a) == GetSide(b); }
    constexpr Vector3 ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }
    constexpr void Flip() { normal = -normal; distance = -distance; }
    constexpr Plane flipped() const { Plane p = *this; p.Flip(); return p; }

    // True when the ray hits in front of its origin, with enter the distance along
    // it. A parallel ray gives false and enter 0; a hit behind the origin gives
    // false with enter set to that negative distance.
    bool Raycast(const Ray& ray, float& enter) const;
};

}  // namespace engine
