// The player controller's per-frame work in the touch mode with its four recognisers
// registered: the orbit round a pillar under a running drag, and the keyboard walk.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/data/Content.h"
#include "engine/data/ProjectSettings.h"
#include "engine/gestures/GestureService.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"
#include "game/player/PillarZoomZone.h"
#include "game/player/PlayerMoveAndLookController.h"
#include "game/world/PlaySpace.h"

using namespace engine;

namespace {

PlayerMoveAndLookController* MakeRig(CameraControlMode mode)
{
    Application::Shutdown();
    // The project's layers, so the zoom zones sit on theirs.
    Content::SetRoot(THRESHOLD_DEFAULT_CONTENT_DIR);
    ProjectSettings::Load(std::string(THRESHOLD_DEFAULT_CONTENT_DIR) + "/project.json");
    Configuration::SetCameraControlMode(mode);
    SceneObject::Create("Hub")->AddComponent<Events>()->Initialize();
    SceneObject* rig = SceneObject::Create("Rig");
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->transform().SetParent(&rig->transform(), false);
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    auto* controller = cam->AddComponent<PlayerMoveAndLookController>();
    controller->Initialize();
    PlaySpace::currentPlaySpace = SceneObject::Create("0")->AddComponent<PlaySpace>();
    cam->transform().SetPosition({0, 1, -2});
    Application::RunFrame(1.0f / 60.0f);
    return controller;
}

void BM_ControllerOrbitAroundPillar(benchmark::State& state)
{
    PlayerMoveAndLookController* controller = MakeRig(CameraControlMode::MOBILE_TOUCH);
    SceneObject* zone = SceneObject::Create("Pillar Zone");
    zone->transform().SetPosition({0.5f, 1, 0.5f});
    zone->AddComponent<BoxCollider>();
    controller->currentPillarZoomZone = zone->AddComponent<PillarZoomZone>();
    controller->longPressDeltaMovement = {0.01f, 0.002f};
    for (auto _ : state) {
        GestureService::Update();
        controller->LateUpdate();
    }
    state.counters["recognizers"] = static_cast<double>(GestureService::recognizers().size());
    Application::Shutdown();
}
BENCHMARK(BM_ControllerOrbitAroundPillar)->Unit(benchmark::kMicrosecond);

void BM_ControllerKeyboardWalk(benchmark::State& state)
{
    PlayerMoveAndLookController* controller = MakeRig(CameraControlMode::WINDOWS_KEYBOARD_AND_MOUSE_OLD);
    controller->amountTilt = {0.001f, 0.0f};
    for (auto _ : state) {
        GestureService::Update();
        controller->LateUpdate();
    }
    Application::Shutdown();
}
BENCHMARK(BM_ControllerKeyboardWalk)->Unit(benchmark::kMicrosecond);

} // namespace
