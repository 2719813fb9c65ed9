#include "game/puzzles/PuzzleSolverBase.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

using namespace engine;

ENGINE_FIELDS(PuzzleSolverBase, engine::Component, requiredForLevelProgression, mustBeSolvedFirst,
              hideTillRequirementsMet, resetWhenSolved)
ENGINE_STATE(PuzzleSolverBase, puzzleSpawnAnimationDone, isZoomZoneFocused, waitingForRequirementsMet, hiddenChildren)

void PuzzleSolverBase::Awake()
{
    if (!hideTillRequirementsMet || mustBeSolvedFirst.empty()) return;
    hiddenChildren.clear();
    // A copy of the children first: hiding one runs its OnDisable, which may change the hierarchy.
    std::vector<Ref<SceneObject>> children;
    for (size_t i = 0; i < transform().childCount(); ++i) children.emplace_back(transform().GetChild(i)->sceneObject());
    for (const Ref<SceneObject>& child : children) {
        SceneObject* o = child.get();
        if (!o || !o->activeSelf()) continue;
        o->SetActive(false);
        hiddenChildren.push_back(child);
        waitingForRequirementsMet = true;
    }
}

void PuzzleSolverBase::Update()
{
    if (!waitingForRequirementsMet || !CheckDependencies()) return;
    waitingForRequirementsMet = false;
    for (const Ref<SceneObject>& child : hiddenChildren)
        if (SceneObject* o = child.get()) o->SetActive(true);
}

void PuzzleSolverBase::CheckResetWhenSolved()
{
    for (const Ref<PuzzleSolverBase>& solver : resetWhenSolved)
        if (PuzzleSolverBase* s = solver.get()) s->ResetPuzzle();
}

bool PuzzleSolverBase::CheckDependencies()
{
    for (const Ref<PuzzleSolverBase>& solver : mustBeSolvedFirst)
        if (PuzzleSolverBase* s = solver.get(); s && !s->IsSolved()) return false;
    return true;
}
