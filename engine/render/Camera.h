#pragma once
// A view into the world: projection settings, the screen/viewport/world conversions that input
// and gameplay code use, and the ordering the renderer draws cameras in. `main` is the enabled
// camera tagged "MainCamera" (the first found when there are several).

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderTexture.h"

namespace engine {

class Material;

enum class CameraClearFlags : int32_t { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
public:
    float fieldOfView = 60.0f;   // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;          // lower draws first
    int32_t cullingMask = -1;    // layers drawn
    // Drawn into instead of the screen; cameras with one draw before those without. Not owned:
    // once its owner destroys the texture this reads as none and the camera draws to the screen.
    Ref<RenderTexture> targetTexture;

    void OnEnable() override;
    // Draws this camera now (no-op without GL).
    void Render();

    // The enabled, active camera tagged "MainCamera"; null when there is none.
    static Camera* main();
    // Every enabled camera in an active object, sorted by depth (stable in scene order).
    static std::vector<Camera*> allCameras();

    // Size of what the camera draws to: its target texture, else the screen.
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    // Camera space is left-handed with +Z forward; projection maps depth to 0..1 (the renderer
    // converts to its API's clip space in one place).
    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // Viewport: 0..1 from the bottom left, z = metres in front of the camera.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // Screen: pixels from the bottom left, z = metres in front of the camera.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;
    Ray ScreenPointToRay(Vector3 screen) const;
};

} // namespace engine
