#include "game/puzzles/PuzzleManagerBase.h"

#include "engine/data/TypeRegistry.h"
#include "game/puzzles/PuzzleSolverBase.h"

using namespace engine;

ENGINE_FIELDS(PuzzleManagerBase, engine::Component, playRetrySuggestionDialogue, playPositiveFeedbackDialogue)
ENGINE_STATE(PuzzleManagerBase, allPuzzlesSolved, puzzleCompletion, allPuzzles, helperVideosActive)

void PuzzleManagerBase::Awake()
{
    allPuzzles.clear();
    for (PuzzleSolverBase* solver : GetComponentsInChildren<PuzzleSolverBase>()) allPuzzles.emplace_back(solver);
}

void PuzzleManagerBase::ForgetDestroyedPuzzles()
{
    std::erase_if(allPuzzles, [](const Ref<PuzzleSolverBase>& s) { return !s; });
}

bool PuzzleManagerBase::CalculateAllPuzzlesSolved()
{
    ForgetDestroyedPuzzles();
    const size_t n = allPuzzles.size();
    size_t notRequired = 0, solved = 0;
    float partial = 0.0f;
    for (const Ref<PuzzleSolverBase>& ref : allPuzzles) {
        PuzzleSolverBase* s = ref.get();
        if (!s->RequiredForLevelProgression()) ++notRequired;
        else if (s->enabled() && s->IsSolved()) ++solved;
        // Divided by every solver, required or not; a disabled required one adds nothing and so
        // keeps the group unsolved.
        else if (s->enabled()) partial += s->GetCompletionPercentage() / static_cast<float>(n);
    }
    allPuzzlesSolved = notRequired + solved == n;
    puzzleCompletion = allPuzzlesSolved ? 1.0f : partial + static_cast<float>(solved) / static_cast<float>(n - notRequired);
    return allPuzzlesSolved;
}

void PuzzleManagerBase::PuzzleSpawnAnimationDone()
{
    for (const Ref<PuzzleSolverBase>& ref : allPuzzles)
        if (PuzzleSolverBase* s = ref.get()) s->PuzzleSpawnAnimationDone();
}
