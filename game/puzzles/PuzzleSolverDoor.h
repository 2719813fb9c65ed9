#pragma once
// Base of every door lock: solved once the lock sets `puzzleSolved`, which the door manager polls.

#include "engine/core/Ref.h"
#include "game/puzzles/PuzzleSolverBase.h"

namespace engine {
class Transform;
}

class PuzzleSolverDoor : public PuzzleSolverBase {
public:
    // ---- Run-time state ----
    // Where the next play space keeps its previous door puzzle; stored for the locks' use.
    engine::Ref<engine::Transform> nextDoorPuzzleParent;
    bool puzzleSolved = false;

    // A door lock always counts towards its door.
    PuzzleSolverDoor() { requiredForLevelProgression = true; }

    bool IsSolved() override { return puzzleSolved; }
    float GetCompletionPercentage() override { return puzzleSolved ? 1.0f : 0.0f; }

    // For scripted play-throughs, which skip the lock's own input.
    void ForceSolve() { puzzleSolved = true; }
    void SetNextDoorPuzzleParent(engine::Transform* parent);
};
