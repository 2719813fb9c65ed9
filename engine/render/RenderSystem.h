#pragma once
// The frame's drawing: every enabled camera (those with a target texture first, then by
// depth), each clearing its target, drawing the sky, opaque renderers front to back and
// blended ones back to front. Registers itself once something drawable exists; draws only
// while a GL context is current, so headless runs without pictures never touch GL.

#include <cstdint>

#include "engine/math/Matrix4x4.h"
#include "engine/core/EngineSystem.h"

namespace engine {

class Camera;

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int culled = 0;
    // Cameras into textures that only portal surfaces show: drawn inside the screen area of
    // those surfaces, or not at all while none is in view.
    int limitedTargetCameras = 0;
    int skippedTargetCameras = 0;
    // Filled only while RenderSystem::timeCameras is set (benchmarks): milliseconds spent in
    // cameras drawing into textures and into the screen, GPU work included.
    double targetCamerasMs = 0.0;
    double screenCamerasMs = 0.0;
};

class RenderSystem : public EngineSystem {
public:
    static void EnsureRegistered();
    // Keeps the GL driver's shared libraries loaded when the window closes, so a window
    // reopened later (tests, a second run in one process) does not reload them, and what the
    // driver keeps for the process stays reachable for leak checkers.
    static void KeepDriverLoaded();
    static bool hasContext();

    void Render() override;
    Slot slot() const override { return Slot::Cameras; }
    void Shutdown() override;

    // Draws one camera now (also used by Camera::Render for cameras drawn by hand), into the
    // whole of its target.
    static void RenderCamera(Camera& camera);

    // The GL clip-space projection of a camera: the one place the engine's 0..1 depth becomes
    // GL's -1..1.
    static Matrix4x4 GLProjection(const Camera& camera);

    // Figures of the last frame, for benches and tests.
    using Stats = RenderStats;
    static inline Stats lastFrame{};
    static inline Stats current{};
    // Waits for the GPU after each camera so its time can be told apart (slows the frame).
    static inline bool timeCameras = false;
    // Draws a target texture only where the screen-space surfaces that show it cover the screen
    // (see TargetArea); off compares against the full drawing.
    static inline bool limitTargetsToWhatIsSeen = true;

private:
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static void RenderCamera(Camera& camera, const PixelRect* area);
};

// Shows the frame: writes a screenshot when one was asked for, then swaps the window.
class PresentSystem : public EngineSystem {
public:
    void Render() override;
    Slot slot() const override { return Slot::Present; }
};

} // namespace engine
