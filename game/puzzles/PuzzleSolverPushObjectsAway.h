#pragma once
// A logical puzzle of loose objects to push away: solved once every tap-pushable object under it
// stands at least `distance` metres from it, measured level with the solver.

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "game/puzzles/PuzzleSolverBase.h"

class PhysicsObject;

class PuzzleSolverPushObjectsAway : public PuzzleSolverBase {
public:
    float distance = 2.0f; // metres, from the scene data

    // ---- Run-time state ----
    bool puzzleSolved = false;
    // Found at creation; an entry is cleared once its object is pushed far enough.
    std::vector<engine::Ref<PhysicsObject>> physicsObjects;
    int32_t amountSolved = 0;

    bool IsSolved() override { return puzzleSolved; }
    // 1 when solved or when there is nothing to push; else the share pushed away, in which
    // cleared and destroyed entries still count.
    float GetCompletionPercentage() override;
    void Awake() override;
    void Update() override;

    void ForceSolve() { puzzleSolved = true; }
};
