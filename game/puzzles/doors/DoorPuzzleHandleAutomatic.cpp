#include "game/puzzles/doors/DoorPuzzleHandleAutomatic.h"

#include "engine/data/TypeRegistry.h"

ENGINE_FIELDS(DoorPuzzleHandleAutomatic, PuzzleSolverDoor, sound_DoorOpened)
ENGINE_STATE(DoorPuzzleHandleAutomatic, isUnlocked)
