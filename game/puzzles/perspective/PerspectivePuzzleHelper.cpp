#include "game/puzzles/perspective/PerspectivePuzzleHelper.h"

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"

ENGINE_FIELDS(PerspectivePuzzleHelper, engine::Component, ringVisuals)
ENGINE_STATE(PerspectivePuzzleHelper, perspectivePuzzleSolver)
