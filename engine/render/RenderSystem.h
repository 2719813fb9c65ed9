#pragma once
// The frame's drawing: every enabled camera (those with a target texture first, then by
// depth), each clearing its target, drawing the sky, opaque renderers front to back and
// blended ones back to front. Registers itself once something drawable exists; draws only
// while a GL context is current, so headless runs without pictures never touch GL.

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Callbacks.h"
#include "engine/core/EngineSystem.h"
#include "engine/math/Matrix4x4.h"

namespace engine {

class Camera;

// The parts of a frame's drawing, in the order they run.
enum class RenderPass : int32_t {
    TargetCameras = 0, // cameras drawing into textures: portal views, camera feeds
    ScreenCameras = 1,
    Ui = 2,
    Present = 3, // the screenshot, if one is due, the swap and the wait for GL
};
inline constexpr int kRenderPassCount = 4;
const char* RenderPassName(RenderPass pass);

struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int culled = 0;
    // Cameras into textures that only portal surfaces show: drawn inside the screen area of
    // those surfaces, or not at all while none is in view.
    int limitedTargetCameras = 0;
    int skippedTargetCameras = 0;
    // Milliseconds of the CPU handing the frame to GL (cameras and UI) and of waiting for GL to
    // show it (the swap, and offscreen the finish of every frame; see PresentSystem).
    double submitMs = 0.0;
    double waitMs = 0.0;
    // Filled only while RenderSystem::timePasses is set: milliseconds of each pass, GPU work
    // included, indexed by RenderPass.
    std::array<double, kRenderPassCount> passMs{};
};

class RenderSystem : public EngineSystem {
public:
    static void EnsureRegistered();
    // Keeps the GL driver's shared libraries loaded when the window closes, so a window
    // reopened later (tests, a second run in one process) does not reload them, and what the
    // driver keeps for the process stays reachable for leak checkers.
    static void KeepDriverLoaded();
    static bool hasContext();
    // The GL renderer as the driver names it ("llvmpipe (LLVM 15.0.6, 256 bits)"); "none" when
    // nothing is drawn in this run.
    static std::string rendererName();

    void Render() override;
    Slot slot() const override { return Slot::Cameras; }
    void Shutdown() override;

    // Draws one camera now (also used by Camera::Render for cameras drawn by hand), into the
    // whole of its target.
    static void RenderCamera(Camera& camera);

    // The GL clip-space projection of a camera: the one place the engine's 0..1 depth becomes
    // GL's -1..1.
    static Matrix4x4 GLProjection(const Camera& camera);

    // Figures of the last frame, for benches, tests and --stats.
    using Stats = RenderStats;
    static inline Stats lastFrame{};
    static inline Stats current{};
    // Waits for GL before and after each pass so its time can be told apart (slows the frame).
    static inline bool timePasses = false;
    // Draws a target texture only where the screen-space surfaces that show it cover the screen
    // (see TargetArea); off compares against the full drawing.
    static inline bool limitTargetsToWhatIsSeen = true;
    // Raised as each frame's drawing begins, after every update and late update, and also when
    // nothing is drawn: what must follow the cameras' final poses goes here (a portal's
    // cameras copy the player's), so it never lags a camera moved in a late update.
    static inline Callbacks<> beforeCameras;

private:
    struct PixelRect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static void RenderCamera(Camera& camera, const PixelRect* area);
};

// Adds the time from construction to destruction to one pass of RenderSystem::current while
// RenderSystem::timePasses is set, finishing GL's queued work at both ends; otherwise nothing.
class RenderPassTimer {
public:
    explicit RenderPassTimer(RenderPass pass);
    ~RenderPassTimer();
    RenderPassTimer(const RenderPassTimer&) = delete;
    RenderPassTimer& operator=(const RenderPassTimer&) = delete;

private:
    RenderPass pass_;
    int64_t beginNs_ = -1;
};

// Shows the frame: writes a screenshot when one was asked for, then swaps the window. An
// offscreen window's swap neither flushes nor waits, so without a wait here a software
// rasteriser's queue (and its memory) grows with every frame and frame times measure only the
// CPU: offscreen, each frame is finished before the next begins.
class PresentSystem : public EngineSystem {
public:
    void Render() override;
    Slot slot() const override { return Slot::Present; }
};

} // namespace engine
