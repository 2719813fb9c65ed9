// Physics costs: the fixed step of a falling pile, measured against the same pile written
// straight against Bullet, and a RaycastAll through a crowded room.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Application.h"

using namespace engine;

namespace {

// ---------------------------------------------------------------- the pile

constexpr float kStep = 0.02f;
// A whole fall, landing and settling cycle; the pile is rebuilt (untimed) after each, so every
// measured step has bodies in flight, in contact or going to sleep, in the same mix each round.
constexpr int kStepsPerRound = 150;
constexpr int kPlatforms = 50;
const Vector3 kPlatformSize{2.2f, 0.5f, 4.6f};
const Vector3 kCrateSize{0.8f, 0.8f, 0.8f};
// The engine's defaults for a Rigidbody, which the reference applies by hand.
constexpr float kAngularDrag = 0.05f;
constexpr float kMaxAngularVelocity = 7.0f;
constexpr float kSleepThreshold = 0.1f;
constexpr float kDeactivationTime = 0.5f;

// 50 static platforms (10 × 5), then crates in layers of 100 (10 × 10), each layer a metre
// above the last, dropped from 1.5 m up.
Vector3 PlatformPosition(int i) { return {float(i / 5) * 2.5f, 0.0f, float(i % 5) * 5.0f}; }
Vector3 CratePosition(int i)
{
    const int layer = i / 100, x = (i % 100) / 10, z = i % 10;
    return {x * 2.5f + 0.2f * float(z % 2), 1.5f + float((x + z) % 3) + float(layer), z * 2.3f};
}

// What must come out the same on both sides after a round.
struct Outcome {
    int awake = 0;
    int contacts = 0;
    double meanHeight = 0.0;
    bool operator==(const Outcome&) const = default;
};

// ---------------------------------------------------------------- the engine's side

// The pile as a game builds it: scene objects with box colliders, the crates with bodies.
struct EnginePile {
    std::vector<Rigidbody*> crates;

    explicit EnginePile(int count)
    {
        Application::Shutdown();
        auto place = [](Vector3 position, Vector3 size) {
            SceneObject* o = SceneObject::Create("Box");
            o->transform().SetPosition(position);
            o->AddComponent<BoxCollider>()->size = size;
            return o;
        };
        for (int i = 0; i < kPlatforms; ++i) place(PlatformPosition(i), kPlatformSize);
        for (int i = 0; i < count; ++i) crates.push_back(place(CratePosition(i), kCrateSize)->AddComponent<Rigidbody>());
        PhysicsWorld::Get().Sync();
    }
    ~EnginePile() { Application::Shutdown(); }

    static void Step() { PhysicsWorld::Get().PhysicsStep(kStep); }

    Outcome Result() const
    {
        Outcome r;
        for (Rigidbody* rb : crates) {
            r.awake += !rb->IsSleeping();
            r.meanHeight += rb->transform().position().y;
        }
        r.meanHeight /= double(crates.size());
        r.contacts = PhysicsWorld::Get().ContactPointCount();
        return r;
    }
};

// ---------------------------------------------------------------- the reference

// The same pile as a program written straight against Bullet would build it: the same shapes,
// margins, damping, sleeping and angular speed limit, one step per call, each moved pose read.
struct RawPile {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape platformShape{Half(kPlatformSize)};
    btBoxShape crateShape{Half(kCrateSize)};
    std::vector<std::unique_ptr<btDefaultMotionState>> motions;
    std::vector<std::unique_ptr<btRigidBody>> statics, crates;
    std::vector<btTransform> poses; // what a renderer would draw

    static btVector3 Half(Vector3 size) { return {size.x * 0.5f, size.y * 0.5f, size.z * 0.5f}; }
    static btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }

    explicit RawPile(int count)
    {
        gDeactivationTime = kDeactivationTime;
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        for (btBoxShape* box : {&platformShape, &crateShape}) {
            const btVector3 h = box->getHalfExtentsWithMargin();
            box->setMargin(std::min(0.04f, 0.1f * std::min({h.x(), h.y(), h.z()})));
        }
        for (int i = 0; i < kPlatforms; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &platformShape);
            info.m_startWorldTransform.setOrigin(Bt(PlatformPosition(i)));
            statics.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(statics.back().get());
        }
        // Per-second drag 0.05 in Bullet's form, as the engine converts it.
        const float angularDamping = 1.0f - std::pow(1.0f / (1.0f + kAngularDrag * kStep), 1.0f / kStep);
        btVector3 inertia;
        crateShape.calculateLocalInertia(1.0f, inertia);
        for (int i = 0; i < count; ++i) {
            motions.push_back(std::make_unique<btDefaultMotionState>(btTransform(btQuaternion::getIdentity(), Bt(CratePosition(i)))));
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, motions.back().get(), &crateShape, inertia);
            info.m_angularDamping = angularDamping;
            info.m_linearSleepingThreshold = info.m_angularSleepingThreshold = kSleepThreshold;
            crates.push_back(std::make_unique<btRigidBody>(info));
            world.addRigidBody(crates.back().get());
        }
        poses.resize(crates.size());
    }
    ~RawPile()
    {
        for (auto& b : crates) world.removeRigidBody(b.get());
        for (auto& b : statics) world.removeRigidBody(b.get());
    }

    static void Clamp(btRigidBody& b)
    {
        const btVector3 w = b.getAngularVelocity();
        if (w.length() > kMaxAngularVelocity) b.setAngularVelocity(w * (kMaxAngularVelocity / w.length()));
    }

    void Step()
    {
        for (auto& b : crates) Clamp(*b);
        world.stepSimulation(kStep, 0, kStep);
        for (size_t i = 0; i < crates.size(); ++i)
            if (crates[i]->isActive()) {
                Clamp(*crates[i]);
                poses[i] = crates[i]->getWorldTransform();
            }
    }

    Outcome Result()
    {
        Outcome r;
        for (auto& b : crates) {
            r.awake += b->isActive();
            r.meanHeight += b->getWorldTransform().getOrigin().y();
        }
        r.meanHeight /= double(crates.size());
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i)
            r.contacts += dispatcher.getManifoldByIndexInternal(i)->getNumContacts();
        return r;
    }
};

// ---------------------------------------------------------------- benchmarks

// CPU time of this thread: other work on a shared machine delays a round but does not add to it.
double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

template <class Pile>
double TimedRound(int count, Outcome& outcome)
{
    Pile pile(count);
    const double start = ThreadSeconds();
    for (int i = 0; i < kStepsPerRound; ++i) pile.Step();
    const double seconds = ThreadSeconds() - start;
    outcome = pile.Result();
    return seconds;
}

std::string Describe(const Outcome& o)
{
    char text[96];
    std::snprintf(text, sizeof text, "awake %d, contacts %d, mean height %.4f", o.awake, o.contacts, o.meanHeight);
    return text;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// One iteration is a whole round of the engine and then of the reference, so both see the same
// mix of falling and resting steps. Each round of the engine is compared with the reference's
// round right after it, under the same load of the machine, and the median of those ratios is
// reported with the median time per step of each side, and whether the two simulations came out
// the same.
void BM_PhysicsStepVsBullet(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<double> engineRounds, rawRounds, ratios;
    Outcome engineOutcome, rawOutcome;
    bool identical = true;
    for (auto _ : state) {
        engineRounds.push_back(TimedRound<EnginePile>(count, engineOutcome));
        rawRounds.push_back(TimedRound<RawPile>(count, rawOutcome));
        ratios.push_back(engineRounds.back() / rawRounds.back());
        identical = identical && engineOutcome == rawOutcome;
    }
    state.counters["engine_ms"] = Median(engineRounds) / kStepsPerRound * 1e3;
    state.counters["bullet_ms"] = Median(rawRounds) / kStepsPerRound * 1e3;
    state.counters["ratio"] = Median(ratios);
    state.counters["identical"] = identical;
    state.SetLabel(identical ? "same simulation: " + Describe(engineOutcome)
                             : "DIFFERENT: engine " + Describe(engineOutcome) + "; bullet " + Describe(rawOutcome));
}
BENCHMARK(BM_PhysicsStepVsBullet)->Arg(100)->Iterations(31)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStepVsBullet)->Arg(1000)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PhysicsStepVsBullet)->Arg(3000)->Iterations(7)->Unit(benchmark::kMillisecond);

// The engine's step alone (for profiles), rounds rebuilt untimed as above.
void BM_PhysicsStep(benchmark::State& state)
{
    const int count = int(state.range(0));
    auto pile = std::make_unique<EnginePile>(count);
    int steps = 0;
    for (auto _ : state) {
        EnginePile::Step();
        if (++steps == kStepsPerRound) {
            state.PauseTiming();
            pile.reset();
            pile = std::make_unique<EnginePile>(count);
            steps = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PhysicsStep)->Arg(100)->Iterations(kStepsPerRound * 10)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep)->Arg(1000)->Iterations(kStepsPerRound * 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStep)->Arg(3000)->Iterations(kStepsPerRound)->Unit(benchmark::kMicrosecond);

BoxCollider* PlaceBox(Vector3 position, Vector3 size)
{
    SceneObject* o = SceneObject::Create("Box");
    o->transform().SetPosition(position);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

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
