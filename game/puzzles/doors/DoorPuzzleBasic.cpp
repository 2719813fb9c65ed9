#include "game/puzzles/doors/DoorPuzzleBasic.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/ContentRules.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "game/physics/PhysicsObject.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleBasic, PuzzleSolverDoor, doorHandle, handleRotationSolved, handleRotationMax, handleRotationMin,
              releaseAnimationDuration, releaseAnimationCurve, sound_HandleGrabbed, sound_HandleReleased)
ENGINE_STATE(DoorPuzzleBasic, canBeInteractedWith, firstTouch, isTouched, distancePulled, pullDistanceAtRelease,
             handleRotation, releaseAnimationTimer, lastRaycastHitOnPlanePosition)

namespace {

// The spring-back stops after one second of timer, so a longer time base stops the curve
// short of its end and leaves the handle part-turned.
const bool kRules = [] {
    ContentRules::Register("DoorPuzzleBasic", [](const PlanComponent& c, std::vector<ContentRules::Finding>& out) {
        const double duration = ContentRules::Number(c, "releaseAnimationDuration", 1.0);
        if (duration > 1.0)
            out.push_back({false, "releaseAnimationDuration",
                           "the spring-back runs for one second, so a time base of " + std::to_string(duration) +
                               " s leaves the handle part-turned"});
        const double low = ContentRules::Number(c, "handleRotationMin", 0.0);
        const double high = ContentRules::Number(c, "handleRotationMax", 45.0);
        const double solved = ContentRules::Number(c, "handleRotationSolved", 45.0);
        if (solved > high || solved < low)
            out.push_back({true, "handleRotationSolved",
                           "lies outside handleRotationMin..handleRotationMax, so the handle can never solve"});
    });
    return true;
}();

} // namespace

void DoorPuzzleBasic::SubscribeParts()
{
    PhysicsObject* handle = doorHandle.get();
    Listen(handle, &PhysicsObject::onPlayerInteractionBegin, &DoorPuzzleBasic::HandleGrabbed);
    Listen(handle, &PhysicsObject::onPlayerInteractionExecute, &DoorPuzzleBasic::HandleDragged);
    Listen(handle, &PhysicsObject::onPlayerInteractionEnd, &DoorPuzzleBasic::HandleReleased);
}

void DoorPuzzleBasic::HandleGrabbed(GestureRecognizer*)
{
    if (!canBeInteractedWith) return;
    releaseAnimationTimer = 0.0f;
    firstTouch = true;
    isTouched = true;
    PlayLockSound(sound_HandleGrabbed);
}

void DoorPuzzleBasic::HandleDragged(GestureRecognizer* gesture)
{
    PhysicsObject* handle = doorHandle.get();
    if (!canBeInteractedWith || !handle) return;
    const Transform& part = handle->transform();
    Vector3 moved;
    if (!DragOnPlane(gesture, part.position(), part.forward(), firstTouch, lastRaycastHitOnPlanePosition, moved)) return;
    distancePulled -= moved.y; // dragging down pulls
    handleRotation = Mathf::Clamp(distancePulled * kDegreesPerMetre, handleRotationMin, handleRotationMax);
    PoseHandle(handleRotation);
    if (ReachedSolveAngle()) SolveAngleReached();
}

bool DoorPuzzleBasic::ReachedSolveAngle() const
{
    return handleRotationSolved >= 0.0f ? handleRotation >= handleRotationSolved : handleRotation <= handleRotationSolved;
}

void DoorPuzzleBasic::SolveAngleReached()
{
    if (SolveIfDependenciesMet(doorHandle.get())) canBeInteractedWith = false;
}

void DoorPuzzleBasic::HandleReleased(GestureRecognizer*)
{
    isTouched = false;
    if (HandleGone()) return;
    pullDistanceAtRelease = handleRotation / kDegreesPerMetre;
    PlayLockSound(sound_HandleReleased);
}

void DoorPuzzleBasic::Update()
{
    PuzzleSolverDoor::Update();
    if (isTouched || releaseAnimationTimer >= 1.0f || HandleGone()) return;
    releaseAnimationTimer += Time::deltaTime;
    PoseHandle(pullDistanceAtRelease * kDegreesPerMetre *
               SampleOver(releaseAnimationCurve, releaseAnimationTimer, releaseAnimationDuration));
    distancePulled = 0.0f;
    releaseAnimationTimer = Mathf::Clamp01(releaseAnimationTimer);
}

void DoorPuzzleBasic::PoseHandle(float degrees)
{
    if (PhysicsObject* handle = doorHandle.get()) handle->transform().SetLocalRotation(Quaternion::Euler(0.0f, 0.0f, degrees));
}
