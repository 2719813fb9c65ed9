#include "game/puzzles/PuzzleSolverDoor.h"

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

ENGINE_FIELDS(PuzzleSolverDoor, PuzzleSolverBase)
ENGINE_STATE(PuzzleSolverDoor, nextDoorPuzzleParent, puzzleSolved)

void PuzzleSolverDoor::SetNextDoorPuzzleParent(engine::Transform* parent) { nextDoorPuzzleParent = parent; }
