#pragma once

#include "engine/math/Vector3.h"

namespace engine {

// Half-line used for picking and line-of-sight queries; direction is kept unit length.
struct Ray {
    Vector3 origin;
    Vector3 direction;

    constexpr Ray() = default;
    Ray(Vector3 inOrigin, Vector3 inDirection) : origin(inOrigin), direction(inDirection.normalized()) {}

    // Distance is in metres because direction is unit length.
    constexpr Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
