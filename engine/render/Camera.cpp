#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/SceneManager.h"

namespace engine {

ENGINE_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)
ENGINE_FIELDS(Camera, Component, fieldOfView, nearClipPlane, farClipPlane, orthographic, orthographicSize, clearFlags,
              backgroundColor, depth, cullingMask)

Camera* Camera::main()
{
    for (Camera* c : FindObjectsOfType<Camera>(false))
        if (c->enabled() && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras()
{
    std::vector<Camera*> cams;
    for (Camera* c : FindObjectsOfType<Camera>(false))
        if (c->enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cams;
}

void Camera::OnEnable() { RenderSystem::EnsureRegistered(); }

void Camera::Render() { RenderSystem::RenderCamera(*this); }

int Camera::pixelWidth() const
{
    const RenderTexture* target = targetTexture.get();
    return target ? target->width() : Screen::width;
}

int Camera::pixelHeight() const
{
    const RenderTexture* target = targetTexture.get();
    return target ? target->height() : Screen::height;
}

float Camera::aspect() const
{
    const int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const
{
    // Scale is ignored: a camera under a scaled parent still sees the world in metres.
    return Matrix4x4::TRS(transform().position(), transform().rotation(), Vector3::one).inverse();
}

Matrix4x4 Camera::projectionMatrix() const
{
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        Matrix4x4 r = Matrix4x4::identity;
        r(0, 0) = 1.0f / w;
        r(1, 1) = 1.0f / h;
        r(2, 2) = 1.0f / (farClipPlane - nearClipPlane);
        r(2, 3) = -nearClipPlane / (farClipPlane - nearClipPlane);
        return r;
    }
    return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const
{
    const Vector3 c = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4{c.x, c.y, c.z, 1.0f};
    const float w = orthographic ? 1.0f : clip.w;
    if (std::fabs(w) < 1e-7f) return {0.5f, 0.5f, c.z};
    return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, c.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const
{
    const Vector3 v = WorldToViewportPoint(world);
    return {v.x * pixelWidth(), v.y * pixelHeight(), v.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const
{
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f;
    Vector3 local;
    if (orthographic) {
        local = {nx * orthographicSize * aspect(), ny * orthographicSize, viewport.z};
    } else {
        const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        local = {nx * tanHalf * aspect() * viewport.z, ny * tanHalf * viewport.z, viewport.z};
    }
    return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const
{
    const float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
    return ViewportToWorldPoint({screen.x / w, screen.y / h, screen.z});
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const
{
    const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    const Vector3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1.0f});
    if (orthographic) return Ray(nearPoint, transform().forward());
    return Ray(nearPoint, farPoint - nearPoint);
}

Ray Camera::ScreenPointToRay(Vector3 screen) const
{
    const float w = static_cast<float>(std::max(1, pixelWidth())), h = static_cast<float>(std::max(1, pixelHeight()));
    return ViewportPointToRay({screen.x / w, screen.y / h, 0.0f});
}

} // namespace engine
