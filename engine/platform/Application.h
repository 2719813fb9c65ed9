#pragma once
// The frame loop. RunFrame runs one frame in the engine's fixed phase order; subsystems that
// need a phase of their own (physics, gestures, rendering, audio) plug in as EngineSystems.

#include <string>
#include <vector>

#include "engine/core/Callbacks.h"

namespace engine {

class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void PumpEvents() {}                  // frame step 1: platform events into Input
    virtual void AfterInput() {}                  // frame step 1: gesture recognisers
    virtual void PhysicsStep(float /*dt*/) {}     // frame step 3, after FixedUpdate
    virtual void Render() {}                      // frame step 8, in renderOrder
    // Cameras draw at 0, the UI at 100, the frame is presented (and captured) at 1000. Fixed
    // for a system: the systems are kept in this order as they are added.
    virtual int renderOrder() const { return 0; }
    virtual void FrameEnd() {}                    // after deferred destruction
    virtual void Shutdown() {}                    // before objects are destroyed at exit
};

class Application {
public:
    // One frame of `unscaledDelta` seconds.
    static void RunFrame(float unscaledDelta);

    static void AddSystem(EngineSystem* system);
    static void RemoveSystem(EngineSystem* system);

    static void Quit() { quitRequested_ = true; }
    static bool quitRequested() { return quitRequested_; }

    // Going to the background (minimised, hidden) and back: OnApplicationPause on every live
    // component, then pauseChanged. A repeat of the current state changes nothing.
    static void SetPaused(bool paused);
    static bool isPaused() { return paused_; }
    static inline Callbacks<bool> pauseChanged;

    // Keyboard focus gained or lost; the game keeps running either way.
    static void SetFocused(bool focused);
    static bool isFocused() { return focused_; }
    static inline Callbacks<bool> focusChanged;

    // The device family the game believes it runs on. Desktop is the truth on this build;
    // tests switch to Mobile to exercise the phone paths (permissions must then be asked for).
    enum class PlatformProfile : int32_t { Desktop = 0, Mobile = 1 };
    static void SetPlatformProfile(PlatformProfile profile);
    static PlatformProfile platformProfile() { return profile_; }

    // Destroys every scene and object and stops every routine; the engine is then as new.
    static void Shutdown();

    // Set while a scripted walkthrough drives the game; game code reads it to stay quiet.
    static inline bool testsRunning = false;

    // Frames per second the windowed loop sleeps to; -1 (or 0) leaves the pace to vsync.
    static inline int targetFrameRate = -1;
    static inline bool isHeadless = true;
    static inline bool isEditor = false;
    static inline bool isMobilePlatform = false;
#ifdef NDEBUG
    static inline bool isDevelopmentBuild = false;
#else
    static inline bool isDevelopmentBuild = true;
#endif
    static inline std::string platformName = "Linux";
    static inline std::string version = "0.1.0";

private:
    static inline bool quitRequested_ = false;
    static inline bool paused_ = false;
    static inline bool focused_ = true;
    static inline PlatformProfile profile_ = PlatformProfile::Desktop;
    static inline double fixedAccumulator_ = 0.0;
    static inline std::vector<EngineSystem*> systems_;
    static inline std::vector<EngineSystem*> renderSystems_; // systems_ by renderOrder, else as added
};

} // namespace engine
