#pragma once
// The ring that marks a perspective puzzle: it faces the solution viewpoint from the pieces and
// its size follows where the camera stands. The solver alone drives it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class PerspectivePuzzleSolver;

class PerspectivePuzzleHelper : public engine::Component {
public:
    engine::Ref<engine::Transform> ringVisuals;                   // from the scene data
    engine::Ref<PerspectivePuzzleSolver> perspectivePuzzleSolver; // set by Initialize

    // Stands the ring at the pieces, facing the viewpoint, and hides it.
    void Initialize(PerspectivePuzzleSolver* solver);
    void InsideSolutionZoneAndValidAngle(float normalizedDistance);
    void InsideSolutionZoneButInvalidAngle(float normalizedDistance);
    // 0 at the solution zone's edge .. 1 at the nearby zone's edge.
    void OutsideSolutionZoneButInsideNearbyZone(float normalizedDistanceFromSolutionZone);
    void OutsideNearbyZone();
    void PuzzleSolvedAnimationBegin();
    void PuzzleSolvedAnimationEnd() {}

private:
    void SetRingScale(float scale);
};
