#include "game/puzzles/PuzzleManagerLogical.h"

#include "engine/data/TypeRegistry.h"

ENGINE_FIELDS(PuzzleManagerLogical, PuzzleManagerBase)
ENGINE_STATE(PuzzleManagerLogical, puzzleDoneHandled)

void PuzzleManagerLogical::Initialize()
{
    ActivateHelperVideo();
    puzzleDoneHandled = false;
}

void PuzzleManagerLogical::Update()
{
    if (!allPuzzlesSolved || puzzleDoneHandled) return;
    puzzleDoneHandled = true;
    DeactivateHelperVideo();
}
