#include "engine/platform/Application.h"

#include <algorithm>
#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/Permission.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
constexpr int kMaxFixedStepsPerFrame = 5;

// Systems register themselves lazily from component callbacks, which can run inside any step
// (a collider made by a gesture handler starts the physics world, a first canvas the UI): each
// step walks a copy, so the list may grow meanwhile, and a new system joins from the next step.
template <typename Step>
void EachSystem(const std::vector<EngineSystem*>& systems, Step step)
{
    const std::vector<EngineSystem*> snapshot(systems);
    for (EngineSystem* s : snapshot) step(*s);
}
} // namespace

void Application::RunFrame(float unscaledDelta)
{
    if (unscaledDelta < 0.0f) unscaledDelta = 0.0f;
    ++Time::frameCount;
    Time::unscaledDeltaTime = unscaledDelta;
    Time::unscaledTime += unscaledDelta;
    Time::realtimeSinceStartup += unscaledDelta;
    Time::deltaTime = std::min(unscaledDelta, Time::maximumDeltaTime) * Time::timeScale;
    Time::time += Time::deltaTime;
    Time::timeSinceLevelLoad += Time::deltaTime;
    const float frameDelta = Time::deltaTime;

    // 1. Input, then gestures.
    EachSystem(EngineSystem::All(), [](EngineSystem& s) { s.PumpEvents(); });
    Input::BeginFrame(unscaledDelta);
    EachSystem(EngineSystem::All(), [](EngineSystem& s) { s.AfterInput(); });

    // 2. Start for components that have not started.
    Lifecycle::RunStarts();

    // 3. Fixed steps.
    fixedAccumulator_ += frameDelta;
    int steps = 0;
    const double fixedDt = Time::fixedDeltaTime;
    while (fixedAccumulator_ + 1e-7 >= fixedDt && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixedDt;
        ++steps;
        Time::inFixedTimeStep = true;
        Time::fixedTime += Time::fixedDeltaTime;
        Time::deltaTime = Time::fixedDeltaTime;
        Lifecycle::RunFixedUpdates();
        EachSystem(EngineSystem::All(), [](EngineSystem& s) { s.PhysicsStep(Time::fixedDeltaTime); });
        RoutineScheduler::Instance().ResumeFixedStep();
        Time::inFixedTimeStep = false;
        Time::deltaTime = frameDelta;
    }
    if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ > fixedDt) fixedAccumulator_ = 0.0; // no spiral

    // 4-6. Update, routines, LateUpdate.
    Lifecycle::RunUpdates();
    RoutineScheduler::Instance().ResumeFrame();
    Lifecycle::RunLateUpdates();

    // 7. Background scene operations.
    SceneManager::AdvanceOperations();

    // 8. Rendering: world cameras, then the UI, then the present.
    EachSystem(EngineSystem::All(), [](EngineSystem& s) { s.Render(); });

    // 9-10. End of frame, deferred destruction, then scene loads asked for this frame.
    RoutineScheduler::Instance().ResumeEndOfFrame();
    Lifecycle::ProcessDestroys();
    SceneManager::ApplyPendingLoads();
    EachSystem(EngineSystem::All(), [](EngineSystem& s) { s.FrameEnd(); });
}

void Application::SetPaused(bool paused)
{
    if (paused == paused_) return;
    paused_ = paused;
    Lifecycle::RunApplicationPause(paused);
    pauseChanged.Invoke(paused);
}

void Application::SetFocused(bool focused)
{
    if (focused == focused_) return;
    focused_ = focused;
    focusChanged.Invoke(focused);
}

void Application::SetPlatformProfile(PlatformProfile profile)
{
    profile_ = profile;
    isMobilePlatform = profile == PlatformProfile::Mobile;
    platformName = isMobilePlatform ? "Mobile" : "Linux";
}

void Application::Shutdown() { ProcessState::ResetAll(); }

void Application::ResetObjectsAndSystems()
{
    EachSystem(EngineSystem::All(), [](EngineSystem& s) { s.Shutdown(); });
    SceneManager::Reset();
    Lifecycle::ProcessDestroys();
    RoutineScheduler::Instance().StopAll();
    Lifecycle::Reset();
    quitRequested_ = false;
    paused_ = false;
    focused_ = true;
    pauseChanged.Clear();
    focusChanged.Clear();
    targetFrameRate = -1;
    testsRunning = false;
    isHeadless = true;
    SetPlatformProfile(PlatformProfile::Desktop);
    fixedAccumulator_ = 0.0;
}

// Objects go first: their OnDestroy may still reach any system or cache.
ENGINE_PROCESS_STATE("Application", Objects, &Application::ResetObjectsAndSystems)
ENGINE_PROCESS_STATE("Input", Systems, &Input::Reset)
ENGINE_PROCESS_STATE("Permission", Settings, &Permission::Reset)
ENGINE_PROCESS_STATE("Time", Settings, &Time::Reset)

} // namespace engine
