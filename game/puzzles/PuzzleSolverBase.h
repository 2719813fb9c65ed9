#pragma once
// Base of every puzzle in a play space: its prerequisites, the children it hides until they are
// met, and the flags its manager and the zoom zone set. Managers only poll IsSolved and the
// completion; a solver reports nothing by itself.
//
// The creation hook is Awake, so a group instantiated from a template is complete the moment
// Instantiate returns: parents awake before children, so the manager at the root has collected
// every solver before any solver hides its children (a solver inside a hidden child is still
// watched), and the children are hidden before the first frame draws them.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

class PuzzleSolverBase : public engine::Component {
public:
    // ---- From the scene data ----
    bool requiredForLevelProgression = true;
    // Prerequisites; a destroyed one no longer blocks.
    std::vector<engine::Ref<PuzzleSolverBase>> mustBeSolvedFirst;
    bool hideTillRequirementsMet = false;
    std::vector<engine::Ref<PuzzleSolverBase>> resetWhenSolved;

    // ---- Run-time state ----
    bool puzzleSpawnAnimationDone = false; // only ever goes from false to true
    bool isZoomZoneFocused = false;
    bool waitingForRequirementsMet = false;
    std::vector<engine::Ref<engine::SceneObject>> hiddenChildren;

    virtual bool IsSolved() = 0;
    virtual float GetCompletionPercentage() = 0; // 0..1
    // Subclasses that override these two call the base first.
    void Awake() override;
    void Update() override;
    // Resets every solver of `resetWhenSolved`; a lock calls it when it reports a solve.
    virtual void CheckResetWhenSolved();
    virtual void ResetPuzzle() {}

    bool RequiredForLevelProgression() const { return requiredForLevelProgression; }
    // True when every prerequisite is solved (an empty list, or only destroyed ones, too).
    bool CheckDependencies();
    void PuzzleSpawnAnimationDone() { puzzleSpawnAnimationDone = true; }
    void SetZoomZoneFocused(bool isFocused) { isZoomZoneFocused = isFocused; }
};
