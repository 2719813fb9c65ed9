#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"

#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "game/puzzles/perspective/PerspectivePuzzleHelper.h"

using namespace engine;

ENGINE_FIELDS(PerspectivePuzzleSolver, PuzzleSolverBase, puzzleMeshesParent, puzzleMeshSolutionReplacement,
              solutionViewPoint, perspectivePuzzleHelper, solutionZoneRadius, nearbyZoneRadius, maxViewAngleDifference,
              secondsInSolutionZoneToSolve, secondsAnimateSolution, solutionVibrationIntensity, solutionVibrationCurve,
              solutionScaleIntensity, solutionAnimationCurve, vibrateIntensityInsideNearbyMin,
              vibrateIntensityInsideNearbyMax, vibrateIntensityInsideSolution, vibrateIntensitySolving, meshColorNormal,
              meshColorGlowing, SolvingRumbleSound, SolvingLeadupSound, SolvedParticlesSound, SolvedActivateSound,
              leadupSeconds)
ENGINE_STATE(PerspectivePuzzleSolver, rumblePlaying, leadupPlaying, timeInSolutionViewZone, playerCamera, isSolved,
             isPartialPuzzle, finishedSolvedAnimation, puzzleMeshParentStartPosition, currentRandomPos, supportsReset)

PerspectivePuzzleSolver::ViewGeometry PerspectivePuzzleSolver::Evaluate(Vector3 cameraPosition,
                                                                        Vector3 cameraForward) const
{
    ViewGeometry g;
    const Transform* viewPoint = solutionViewPoint.get();
    const Transform* pieces = puzzleMeshesParent.get();
    if (!viewPoint || !pieces) return g;
    g.distance = Vector3::Distance(cameraPosition, viewPoint->position());
    g.angle = Vector3::Angle(cameraForward, pieces->position() - cameraPosition);
    // A nearby radius of 0 (refused by the validator) must still not make a NaN of the pieces.
    g.normalizedDistance = nearbyZoneRadius > 0.0f ? Mathf::Clamp01(g.distance / nearbyZoneRadius)
                                                   : (g.distance > 0.0f ? 1.0f : 0.0f);
    if (g.distance <= solutionZoneRadius)
        g.zone = g.angle <= maxViewAngleDifference ? ViewZone::SolutionValidView : ViewZone::SolutionInvalidView;
    else if (g.distance <= nearbyZoneRadius)
        g.zone = ViewZone::Nearby;
    else
        g.zone = ViewZone::Outside;
    return g;
}
