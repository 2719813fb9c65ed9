// Physics costs: one fixed step of a busy pile, and a RaycastAll through a crowded room.

#include <benchmark/benchmark.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"

using namespace engine;

namespace {

BoxCollider* PlaceBox(Vector3 position, Vector3 size)
{
    SceneObject* o = SceneObject::Create("Box");
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

// 50 static platforms (10 × 5) and 100 crates (10 × 10) dropped onto them from 1.5 to 3.5 m.
void BuildPile()
{
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 5; ++z) PlaceBox({x * 2.5f, 0, z * 5.0f}, {2.2f, 0.5f, 4.6f});
    for (int x = 0; x < 10; ++x)
        for (int z = 0; z < 10; ++z) {
            BoxCollider* crate = PlaceBox({x * 2.5f + 0.2f * (z % 2), 1.5f + float((x + z) % 3), z * 2.3f}, {0.8f, 0.8f, 0.8f});
            crate->sceneObject()->AddComponent<Rigidbody>();
        }
}

// A whole fall, landing and settling cycle is 150 steps; the pile is rebuilt (untimed) after
// each so every measured step has bodies in flight or in contact.
void BM_PhysicsStep_100BoxesOnto50Statics(benchmark::State& state)
{
    Application::Shutdown();
    BuildPile();
    PhysicsWorld::Get().Sync();
    int steps = 0;
    for (auto _ : state) {
        PhysicsWorld::Get().PhysicsStep(0.02f);
        if (++steps == 150) {
            state.PauseTiming();
            Application::Shutdown();
            BuildPile();
            PhysicsWorld::Get().Sync();
            steps = 0;
            state.ResumeTiming();
        }
    }
    Application::Shutdown();
}
BENCHMARK(BM_PhysicsStep_100BoxesOnto50Statics)->Unit(benchmark::kMicrosecond);

// 500 boxes in a 10 × 10 × 5 lattice; the ray runs along one lattice row through 10 of them.
void BM_PhysicsRaycastAll_500Colliders(benchmark::State& state)
{
    Application::Shutdown();
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 5; ++y)
            for (int z = 0; z < 10; ++z) PlaceBox({x * 2.0f, y * 2.0f, z * 2.0f}, {0.5f, 0.5f, 0.5f});
    PhysicsWorld::Get().Sync();
    const Ray ray({8.0f, 4.0f, -5.0f}, {0, 0, 1});
    size_t hits = 0;
    for (auto _ : state) {
        auto all = Physics::RaycastAll(ray, 100.0f);
        hits = all.size();
        benchmark::DoNotOptimize(all.data());
    }
    state.counters["hits"] = double(hits);
    Application::Shutdown();
}
BENCHMARK(BM_PhysicsRaycastAll_500Colliders)->Unit(benchmark::kMicrosecond);

} // namespace
