#include "game/puzzles/perspective/PerspectivePuzzleHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"

using namespace engine;

ENGINE_FIELDS(PerspectivePuzzleHelper, engine::Component, ringVisuals)
ENGINE_STATE(PerspectivePuzzleHelper, perspectivePuzzleSolver)

void PerspectivePuzzleHelper::Initialize(PerspectivePuzzleSolver* solver)
{
    perspectivePuzzleSolver = solver;
    Transform* ring = ringVisuals.get();
    if (!ring || !solver) return;
    if (const Transform* pieces = solver->GetPuzzleMeshesParent()) {
        ring->SetPosition(pieces->position());
        if (const Transform* viewPoint = solver->GetSolutionViewPoint())
            ring->SetRotation(Quaternion::LookRotation(viewPoint->position() - pieces->position(), Vector3::up));
    }
    // The ring is put in place and sized as the camera moves, but the puzzle never shows it.
    SetRingScale(0.0f);
    ring->sceneObject()->SetActive(false);
}

void PerspectivePuzzleHelper::SetRingScale(float scale)
{
    if (Transform* ring = ringVisuals.get()) ring->SetLocalScale(Vector3::one * scale);
}

void PerspectivePuzzleHelper::InsideSolutionZoneAndValidAngle(float) { SetRingScale(0.5f); }
void PerspectivePuzzleHelper::InsideSolutionZoneButInvalidAngle(float) { SetRingScale(0.0f); }
void PerspectivePuzzleHelper::OutsideSolutionZoneButInsideNearbyZone(float d) { SetRingScale(0.5f + 0.5f * d); }
void PerspectivePuzzleHelper::OutsideNearbyZone() { SetRingScale(0.0f); }
void PerspectivePuzzleHelper::PuzzleSolvedAnimationBegin() { SetRingScale(0.0f); }
