#pragma once
// The scene's way to unlock an automatic handle: once every watched puzzle reports solved, it
// unlocks its lock, so a door can open by itself when, say, its keypad takes the code.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class DoorPuzzleHandleAutomatic;
class PuzzleSolverBase;

class DoorPuzzleUnlocker : public engine::Component {
public:
    // ---- From the scene data ----
    engine::Ref<DoorPuzzleHandleAutomatic> lockToUnlock;
    // All must be solved; a destroyed one no longer holds the lock.
    std::vector<engine::Ref<PuzzleSolverBase>> unlockWhenSolved;

    void Update() override;
};
