#include "game/player/PillarZoomZone.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/player/PlayerMoveAndLookController.h"
#include "game/puzzles/PuzzleManagerBase.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(PillarZoomZone, engine::Component, followPuzzleMechesAfterSolved, isPressurePlate, puzzleBase, puzzleSolved,
              helperVideosPlaying, CenterOfPuzzleMeshesOrigin, perspectivePuzzle, perspectivePuzzles)

namespace {
// The zone may stand above its manager or on it.
template <class T> T* OnSelfOrAncestor(const SceneObject& object) { return object.GetComponentInParent<T>(true); }
} // namespace

void PillarZoomZone::Awake() { Constants::PutOnZoomZoneLayer(*sceneObject()); }

void PillarZoomZone::Start()
{
    if (!Configuration::CameraMovementIsSingleFinger()) {
        sceneObject()->SetActive(false);
        return;
    }
    puzzleBase = OnSelfOrAncestor<PuzzleManagerBase>(*sceneObject());
    if (isPressurePlate) return;
    perspectivePuzzles.clear();
    if (Transform* parent = transform().parent())
        for (PerspectivePuzzleSolver* p : parent->sceneObject()->GetComponentsInChildren<PerspectivePuzzleSolver>(false))
            perspectivePuzzles.emplace_back(p);
    perspectivePuzzle = perspectivePuzzles.empty() ? nullptr : perspectivePuzzles.front().get();
    if (PerspectivePuzzleSolver* p = perspectivePuzzle.get())
        if (Transform* pieces = p->GetPuzzleMeshesParent()) CenterOfPuzzleMeshesOrigin = pieces->position();
}

void PillarZoomZone::Update()
{
    if (!puzzleSolved && puzzleBase && CheckIfZoomZoneShouldBeDisabled()) {
        puzzleSolved = true;
        SetColliderEnabled(false);
    }
}

void PillarZoomZone::SetColliderEnabled(bool enabled)
{
    // Focusing an unsolved zone shows its hints; leaving it, or solving it, stops them.
    if (puzzleSolved || enabled) DeactivateHelperVideo();
    else ActivateHelperVideo();
    if (Collider* c = GetComponent<Collider>()) c->SetEnabled(enabled && !puzzleSolved);
}

Vector3 PillarZoomZone::GetCenterOfSolutionPosition() const
{
    if (isPressurePlate) return transform().position() + Vector3(0.0f, PlayerMoveAndLookController::GetPressurePlateZoomHeight(), 0.0f);
    const PerspectivePuzzleSolver* p = perspectivePuzzle.get();
    if (p && followPuzzleMechesAfterSolved && p->GetFinsihedSolvedAnimation())
        if (const Transform* pieces = p->GetPuzzleMeshesParent()) return pieces->position();
    return CenterOfPuzzleMeshesOrigin;
}

float PillarZoomZone::GetSolvableDistanceFromSolution() const
{
    const PerspectivePuzzleSolver* p = perspectivePuzzle.get();
    const Transform* view = p ? p->GetSolutionViewPoint() : nullptr;
    // Without a puzzle there is nothing to solve: the middle of the pinch range is as good as any.
    if (!view)
        return 0.5f * (PlayerMoveAndLookController::GetMinPinchZoom() + PlayerMoveAndLookController::GetMaxPinchZoom());
    return Vector3::Distance(view->position(), CenterOfPuzzleMeshesOrigin);
}

float PillarZoomZone::NonSolvableDistance(float s, float r, float minPinch, float maxPinch, float u)
{
    if (s + 1.2f * r < maxPinch) return s + 1.2f * r + u * (maxPinch - (s + 1.2f * r));
    if (s - 1.2f * r > minPinch) return minPinch + u * (s - 1.2f * r - minPinch);
    return s;
}

float PillarZoomZone::GetRandomNonSolvableDistanceFromSolution() const
{
    const PerspectivePuzzleSolver* p = perspectivePuzzle.get();
    return NonSolvableDistance(GetSolvableDistanceFromSolution(), p ? p->GetSolutionZoneRadius() : 0.0f,
                               PlayerMoveAndLookController::GetMinPinchZoom(), PlayerMoveAndLookController::GetMaxPinchZoom(),
                               Random::value());
}

Vector3 PillarZoomZone::GetInitialForwardDirection() const
{
    if (isPressurePlate) {
        // Left unnormalised on purpose: the start position below scales with it.
        const PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
        const Vector3 centre = current ? current->transform().position() : transform().position();
        return centre + Vector3(0.0f, PlayerMoveAndLookController::GetPressurePlateZoomHeight() / 2.0f, 0.0f) -
               GetCenterOfSolutionPosition();
    }
    const Camera* camera = Camera::main();
    return camera ? camera->transform().forward() : Vector3::forward;
}

Vector3 PillarZoomZone::GetInitialStartPosition(float distanceFromSolution) const
{
    if (isPressurePlate)
        return GetCenterOfSolutionPosition() - GetInitialForwardDirection() * PlayerMoveAndLookController::GetPressurePlateZoomDistance();
    return CenterOfPuzzleMeshesOrigin - GetInitialForwardDirection() * distanceFromSolution;
}

bool PillarZoomZone::CheckIfZoomZoneShouldBeDisabled() const
{
    if (isPressurePlate) return puzzleBase && puzzleBase->GetAllPuzzlesSolved();
    // A zone with no live puzzle has nothing left to show: it counts as solved.
    if (perspectivePuzzles.empty()) return true;
    for (const Ref<PerspectivePuzzleSolver>& ref : perspectivePuzzles) {
        PerspectivePuzzleSolver* p = ref.get();
        if (!p) continue;
        if (!p->IsSolved() || p->GetSupportsReset()) return false;
    }
    return true;
}
