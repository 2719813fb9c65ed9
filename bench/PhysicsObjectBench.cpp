// Touchable objects at scale: a frame of 200 crates resting on plates and floor with 10 carried
// and 10 falling (the fixed step, the physics step and every callback of the physics objects and
// plates), and the interaction's per-frame highlight cast through a crowd of them.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/data/Content.h"
#include "engine/data/ProjectSettings.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Events.h"
#include "game/physics/PhysicsObject.h"
#include "game/physics/PressurePlate.h"
#include "game/physics/PressurePlatePuzzleSolver.h"
#include "game/player/PhysicsObjectInteraction.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f; // one fixed step per frame
constexpr int kResting = 200;
constexpr int kCarried = 10;
constexpr int kFalling = 10;

PhysicsObject* MakeCrate(const std::string& name, Vector3 at)
{
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = {0.3f, 0.3f, 0.3f};
    o->AddComponent<Rigidbody>();
    auto* crate = o->AddComponent<PhysicsObject>();
    crate->boundingSize = 0.3f;
    crate->maxInteractionAngle = 180.0f;
    return crate;
}

void Start()
{
    Application::Shutdown();
    Content::SetRoot(THRESHOLD_DEFAULT_CONTENT_DIR);
    ProjectSettings::Load(std::string(THRESHOLD_DEFAULT_CONTENT_DIR) + "/project.json");
    Configuration::SetCameraControlMode(CameraControlMode::MOBILE_TOUCH);
    SceneObject::Create("Hub")->AddComponent<Events>()->Initialize();
}

// A 20 × 10 grid of crates on a floor, one in ten on a plate of a simultaneous puzzle.
void MakeRoom()
{
    SceneObject* floor = SceneObject::Create("Floor");
    floor->transform().SetPosition({5, -0.05f, 2.5f});
    floor->AddComponent<BoxCollider>()->size = {12, 0.1f, 7};
    SceneObject* puzzle = SceneObject::Create("Plates");
    auto* solver = puzzle->AddComponent<PressurePlatePuzzleSolver>();
    solver->puzzleMode = PressurePlatePuzzleSolver::PUZZLE_MODE::PRESS_ALL_SIMULTANEOUSLY;
    for (int i = 0; i < kResting; ++i) {
        const Vector3 at{float(i % 20) * 0.5f, 0.15f, float(i / 20) * 0.5f};
        MakeCrate("Crate " + std::to_string(i), at);
        if (i % 10 != 0) continue;
        SceneObject* p = SceneObject::Create("Plate " + std::to_string(i));
        p->transform().SetPosition({at.x, 0.0f, at.z});
        p->transform().SetParent(&puzzle->transform(), true);
        auto* volume = p->AddComponent<BoxCollider>();
        volume->size = {0.4f, 0.4f, 0.4f};
        volume->isTrigger = true;
        p->AddComponent<PhysicsObject>()->canBeHeldByPlayer = false;
        solver->pressurePlates.emplace_back(p->AddComponent<PressurePlate>());
    }
    solver->PuzzleSpawnAnimationDone();
}

void BM_PhysicsObjectsFrame(benchmark::State& state)
{
    Start();
    MakeRoom();
    std::vector<PhysicsObject*> carried;
    for (int i = 0; i < kCarried; ++i) {
        PhysicsObject* c = MakeCrate("Carried " + std::to_string(i), {float(i), 1.5f, -2.0f});
        c->SetHeldByPlayer(true);
        carried.push_back(c);
    }
    // Over a hole: they fall for as long as the benchmark runs.
    for (int i = 0; i < kFalling; ++i) MakeCrate("Falling " + std::to_string(i), {float(i), 3.0f, -6.0f});
    for (int i = 0; i < 100; ++i) Application::RunFrame(kStep); // the room settles and sleeps
    int frame = 0;
    for (auto _ : state) {
        const float a = 0.05f * float(++frame);
        for (size_t i = 0; i < carried.size(); ++i)
            carried[i]->SetTargetGlobalPosition({float(i) + 0.5f * std::cos(a), 1.5f, -2.0f + 0.5f * std::sin(a)});
        Application::RunFrame(kStep);
    }
    state.counters["objects"] = kResting + kCarried + kFalling + kResting / 10;
    Application::Shutdown();
}
BENCHMARK(BM_PhysicsObjectsFrame)->Unit(benchmark::kMicrosecond);

// The aim point's sphere cast and the highlight bookkeeping of one frame. Crowded: the view
// looks down the rows of the 200-crate room, so the cast meets a line of crates (20 hits, the
// most it keeps). A play space: three plates, three loose objects and a floor, seen from where
// a play space is entered.
void BM_InteractionHighlightCast(benchmark::State& state)
{
    Start();
    const bool crowded = state.range(0) == 1;
    if (crowded) {
        MakeRoom();
    } else {
        SceneObject* floor = SceneObject::Create("Floor");
        floor->AddComponent<BoxCollider>()->size = {9, 0.1f, 9};
        for (int i = 0; i < 3; ++i) {
            const float a = 2.1f * float(i);
            MakeCrate("Loose " + std::to_string(i), {0.5f * std::sin(a), 0.2f, 0.5f * std::cos(a)});
            SceneObject* p = SceneObject::Create("Plate " + std::to_string(i));
            p->transform().SetPosition({std::sin(a + 1.0f), 0.06f, std::cos(a + 1.0f)});
            auto* volume = p->AddComponent<BoxCollider>();
            volume->size = {0.6f, 0.3f, 0.6f};
            volume->isTrigger = true;
            p->layer = 2; // out of the casts, as the plate template has it
            p->AddComponent<PhysicsObject>()->canBeHeldByPlayer = false;
        }
    }
    SceneObject* cam = SceneObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->AddComponent<Camera>();
    if (crowded) cam->transform().SetPositionAndRotation({5, 1.2f, -2}, Quaternion::Euler(20, 0, 0));
    else cam->transform().SetPositionAndRotation({0, 1.45f, -2.7f}, Quaternion::Euler(22, 0, 0));
    auto* interaction = SceneObject::Create("Interaction")->AddComponent<PhysicsObjectInteraction>();
    interaction->indirectCenter = {0.5f, 0.5f};
    interaction->Initialize();
    for (int i = 0; i < 3; ++i) Application::RunFrame(kStep);
    for (auto _ : state) interaction->LateUpdate();
    state.counters["hits"] = interaction->raycastHitAmount;
    state.counters["lit"] = static_cast<double>(interaction->latestHighlights.size());
    Application::Shutdown();
}
BENCHMARK(BM_InteractionHighlightCast)->Arg(0)->Arg(1)->ArgName("crowded")->Unit(benchmark::kMicrosecond);

} // namespace
