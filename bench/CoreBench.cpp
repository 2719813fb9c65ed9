// Per-frame costs of the engine core: component updates, routine resumes, handle checks.

#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

using namespace engine;

namespace {

class Empty : public Component {
public:
    void Update() override {}
};

class Waiter : public Component {
public:
    Routine Loop()
    {
        for (;;) co_await NextFrame();
    }
};

// 10,000 components with an empty Update, spread ten to an object.
void BM_UpdateEmptyComponents(benchmark::State& state)
{
    Application::Shutdown();
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count / 10; ++i) {
        SceneObject* o = SceneObject::Create("o");
        for (int j = 0; j < 10; ++j) o->AddComponent<Empty>();
    }
    Lifecycle::RunStarts();
    for (auto _ : state) Lifecycle::RunUpdates();
    state.SetItemsProcessed(state.iterations() * count);
    Application::Shutdown();
}
BENCHMARK(BM_UpdateEmptyComponents)->Arg(10000)->Unit(benchmark::kMicrosecond);

// 1,000 suspended routines resumed once per frame.
void BM_ResumeRoutines(benchmark::State& state)
{
    Application::Shutdown();
    const int count = static_cast<int>(state.range(0));
    auto* w = SceneObject::Create("w")->AddComponent<Waiter>();
    for (int i = 0; i < count; ++i) w->StartRoutine(w->Loop());
    for (auto _ : state) {
        ++Time::frameCount;
        RoutineScheduler::Instance().ResumeFrame();
    }
    state.SetItemsProcessed(state.iterations() * count);
    Application::Shutdown();
}
BENCHMARK(BM_ResumeRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A Ref<T> check and dereference: one table read and a generation compare.
void BM_RefCheckAndDereference(benchmark::State& state)
{
    Application::Shutdown();
    SceneObject* o = SceneObject::Create("target");
    o->layer = 3;
    const Ref<SceneObject> ref(o);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ref);
        int layer = ref ? ref->layer : -1;
        benchmark::DoNotOptimize(layer);
    }
    Application::Shutdown();
}
BENCHMARK(BM_RefCheckAndDereference);

// One whole empty-ish frame with 1,000 updating components, for scale.
void BM_FrameWithThousandComponents(benchmark::State& state)
{
    Application::Shutdown();
    for (int i = 0; i < 100; ++i) {
        SceneObject* o = SceneObject::Create("o");
        for (int j = 0; j < 10; ++j) o->AddComponent<Empty>();
    }
    for (auto _ : state) Application::RunFrame(1.0f / 60.0f);
    Application::Shutdown();
}
BENCHMARK(BM_FrameWithThousandComponents)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
