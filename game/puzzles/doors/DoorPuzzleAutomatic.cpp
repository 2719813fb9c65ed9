#include "game/puzzles/doors/DoorPuzzleAutomatic.h"

#include "engine/data/TypeRegistry.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleAutomatic, PuzzleSolverDoor, secondsBeforeSolved)

void DoorPuzzleAutomatic::Start()
{
    PuzzleSolverDoor::Start();
    StartRoutine(SolveAfterSpawn());
}

Routine DoorPuzzleAutomatic::SolveAfterSpawn()
{
    while (!puzzleSpawnAnimationDone) co_await NextFrame();
    co_await Seconds(secondsBeforeSolved);
    puzzleSolved = true;
}
