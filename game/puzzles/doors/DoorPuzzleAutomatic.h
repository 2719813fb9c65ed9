#pragma once
// A lock without player input: it solves a moment after its door has finished appearing.

#include "engine/core/Routine.h"
#include "game/puzzles/PuzzleSolverDoor.h"

class DoorPuzzleAutomatic : public PuzzleSolverDoor {
public:
    // ---- From the scene data ----
    float secondsBeforeSolved = 1.0f;

    void Start() override;

private:
    engine::Routine SolveAfterSpawn();
};
