#pragma once
// The manager of a play space's logical puzzles: runs their hint videos from Initialize until the
// group is first found solved.

#include "game/puzzles/PuzzleManagerBase.h"

class PuzzleManagerLogical : public PuzzleManagerBase {
public:
    // ---- Run-time state ----
    // True until Initialize, so nothing is handled for a group the play space has not set going.
    bool puzzleDoneHandled = true;

    void Initialize() override;
    void Update() override;
};
