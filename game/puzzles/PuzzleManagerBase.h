#pragma once
// Watches one group of puzzles from the group's root: collects its solvers at creation and, when
// the play space asks, works out whether they are all solved and how far along the group is.
// Collection happens in Awake (see PuzzleSolverBase.h for why).

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PuzzleSolverBase;

class PuzzleManagerBase : public engine::Component {
public:
    // ---- From the scene data ----
    bool playRetrySuggestionDialogue = true, playPositiveFeedbackDialogue = true;

    // ---- Run-time state ----
    bool allPuzzlesSolved = false;
    float puzzleCompletion = 0.0f; // 0..1
    // Every solver active at creation, in hierarchy order; destroyed ones drop out.
    std::vector<engine::Ref<PuzzleSolverBase>> allPuzzles;
    // Whether the group's hint videos should be playing.
    bool helperVideosActive = false;

    // Called by the play space once the group stands and its spawn animation has started.
    virtual void Initialize() {}
    // Recomputes both results and returns the solved state.
    virtual bool CalculateAllPuzzlesSolved();

    void Awake() override;

    bool GetAllPuzzlesSolved() const { return allPuzzlesSolved; }
    float GetCompletionPercentage() const { return puzzleCompletion; }
    void PuzzleSpawnAnimationDone();
    // The hint videos themselves join when the in-game UI exists; until then only the flag moves.
    void ActivateHelperVideo() { helperVideosActive = true; }
    void DeactivateHelperVideo() { helperVideosActive = false; }

protected:
    // Drops destroyed solvers from `allPuzzles`, so no walk or count sees them.
    void ForgetDestroyedPuzzles();
};
