#pragma once
// The frame's drawing: every enabled camera (those with a target texture first, then by
// depth), each clearing its target, drawing the sky, opaque renderers front to back and
// blended ones back to front. Registers itself once something drawable exists; draws only
// while a GL context is current, so headless runs without pictures never touch GL.

#include <cstdint>

#include "engine/math/Matrix4x4.h"
#include "engine/platform/Application.h"

namespace engine {

class Camera;
class Material;
class Texture;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int culled = 0;
};

class RenderSystem : public EngineSystem {
public:
    static void EnsureRegistered();
    static bool hasContext();

    void Render() override;
    int renderOrder() const override { return 0; }
    void Shutdown() override;

    // Draws one camera now (also used by Camera::Render for cameras drawn by hand).
    static void RenderCamera(Camera& camera);

    // The GL clip-space projection of a camera: the one place the engine's 0..1 depth becomes
    // GL's -1..1.
    static Matrix4x4 GLProjection(const Camera& camera);

    // Figures of the last frame, for benches and tests.
    using Stats = RenderStats;
    static inline Stats lastFrame{};
    static inline Stats current{};
};

// Shows the frame: writes a screenshot when one was asked for, then swaps the window.
class PresentSystem : public EngineSystem {
public:
    void Render() override;
    int renderOrder() const override { return 1000; }
};

} // namespace engine
