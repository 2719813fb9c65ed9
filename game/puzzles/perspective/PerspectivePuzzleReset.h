#pragma once
// Cycles perspective puzzles so they can be solved again and again: the solved one is
// scrambled anew (or the next one placed) once the player has stepped back from it.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Camera;
}

class PerspectivePuzzleSolver;
class PlaySpace;

class PerspectivePuzzleReset : public engine::Component {
public:
    // ---- From the scene data ----
    std::vector<engine::Ref<PerspectivePuzzleSolver>> perspectivePuzzles;
    float secondsBeforeReset = 5.0f;
    float minDistance = 1.5f; // metres from the pieces before a reset may scramble them

    // ---- Run-time state ----
    engine::Ref<engine::Camera> mainCamera;
    int32_t currentIndex = 0;

    void Start() override;

private:
    engine::Routine ResetSequence();
    // Clears supportsReset on every listed puzzle.
    void ReleaseAll();
    bool LogicalPuzzlesSolved() const;
    // Drops the entries that name nothing; false when none is left.
    bool DropNone();

    engine::Ref<PlaySpace> playSpace_;
};
