#pragma once
// The frame loop. RunFrame runs one frame in the engine's fixed phase order; subsystems that
// need a phase of their own (physics, gestures, rendering, audio) plug in as EngineSystems,
// each in its fixed slot (engine/core/EngineSystem.h).

#include <string>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/EngineSystem.h"

namespace engine {

class Application {
public:
    // One frame of `unscaledDelta` seconds.
    static void RunFrame(float unscaledDelta);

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

    // Puts the whole process back as new (ProcessState::ResetAll): destroys every scene and
    // object, stops every routine and system, and resets every registered holder of state.
    static void Shutdown();
    // Application's own part of that: objects, routines, systems and the frame's flags.
    static void ResetObjectsAndSystems();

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
};

} // namespace engine
