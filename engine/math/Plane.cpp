#include "engine/math/Plane.h"

#include "engine/math/Mathf.h"

namespace engine {

Plane::Plane(Vector3 inNormal, Vector3 inPoint)
    : normal(inNormal.normalized()), distance(-Vector3::Dot(normal, inPoint)) {}

Plane::Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

Plane::Plane(Vector3 a, Vector3 b, Vector3 c)
    : normal(Vector3::Cross(b - a, c - a).normalized()), distance(-Vector3::Dot(normal, a)) {}

bool Plane::Raycast(const Ray& ray, float& enter) const {
    const float towards = Vector3::Dot(ray.direction, normal);
    const float signedDistance = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(towards, 0.0f)) {
        enter = 0.0f;
        return false;
    }
    enter = signedDistance / towards;
    return enter > 0.0f;
}

}  // namespace engine
