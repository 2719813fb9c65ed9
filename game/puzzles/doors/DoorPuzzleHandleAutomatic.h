#pragma once
// A lock the scene unlocks: solved once something calls SetIsUnlocked(true), in the shipped
// content a DoorPuzzleUnlocker watching another puzzle.

#include <string>

#include "game/puzzles/PuzzleSolverDoor.h"

class DoorPuzzleHandleAutomatic : public PuzzleSolverDoor {
public:
    // ---- From the scene data ----
    std::string sound_DoorOpened = kNoSound; // kept for the scene data; the door plays its own

    // ---- Run-time state ----
    bool isUnlocked = false;

    void SetIsUnlocked(bool lockState) { isUnlocked = lockState; }
    bool IsSolved() override { return isUnlocked; }
    float GetCompletionPercentage() override { return isUnlocked ? 1.0f : 0.0f; }
    // A forced solve unlocks, since the solve is read from the lock state.
    void ForceSolve() override
    {
        PuzzleSolverDoor::ForceSolve();
        isUnlocked = true;
    }
};
