// A play space's per-frame poll while the player works on its puzzles: the manager's
// completion over its solvers, then the reaction rules (hints, praise, retry suggestions).

#include <benchmark/benchmark.h>

#include "engine/core/SceneObject.h"
#include "engine/platform/Application.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/PuzzleSolverDoor.h"
#include "game/world/PlaySpace.h"

using namespace engine;

namespace {

void BM_PlaySpacePoll(benchmark::State& state)
{
    Application::Shutdown();
    const int solvers = static_cast<int>(state.range(0));
    SceneObject* group = SceneObject::Create("Logical Group");
    for (int i = 0; i < solvers; ++i) SceneObject::Create("Solver")->transform().SetParent(&group->transform(), false);
    for (size_t i = 0; i < group->transform().childCount(); ++i) {
        SceneObject* child = group->transform().GetChild(i)->sceneObject();
        PuzzleSolverDoor* solver = child->AddComponent<PuzzleSolverDoor>();
        if (i % 2 == 0) solver->ForceSolve(); // half done: the walk reads both kinds
    }
    // Collects its solvers when it awakes, as an instantiated group does.
    PuzzleManagerLogical* manager = group->AddComponent<PuzzleManagerLogical>();
    PlaySpace* space = SceneObject::Create("0")->AddComponent<PlaySpace>();
    Application::RunFrame(1.0f / 60.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager->CalculateAllPuzzlesSolved());
        space->ApplyReactionRules(manager, false);
    }
    state.counters["solvers"] = static_cast<double>(manager->allPuzzles.size());
    Application::Shutdown();
}
BENCHMARK(BM_PlaySpacePoll)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace
