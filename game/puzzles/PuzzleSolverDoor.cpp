#include "game/puzzles/PuzzleSolverDoor.h"

#include "engine/audio/AudioService.h"
#include <nlohmann/json.hpp>

#include "engine/core/Lifecycle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gestures/GestureRecognizer.h"
#include "engine/math/Plane.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/puzzles/PuzzleManagerDoor.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(PuzzleSolverDoor, PuzzleSolverBase)
ENGINE_STATE(PuzzleSolverDoor, nextDoorPuzzleParent, puzzleSolved)

namespace {

// Locks of different doors share names ("Handle"), so the current play space's door comes first.
PuzzleSolverDoor* FindLock(std::string_view name)
{
    const PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
    const PuzzleManagerDoor* door = current ? current->doorPuzzleManagerInstance.get() : nullptr;
    PuzzleSolverDoor* found = nullptr;
    for (PuzzleSolverDoor* lock : FindObjectsOfType<PuzzleSolverDoor>(true)) {
        if (lock->sceneObject()->name != name) continue;
        if (door && lock->GetComponentInParent<PuzzleManagerDoor>(true) == door) return lock;
        if (!found) found = lock;
    }
    return found;
}

// "lock.<name>.solved", "lock.<name>.entry" (a keypad's typed entry) or any field of the lock.
const bool kQueries = [] {
    WalkQueries::Register("lock.", [](std::string_view rest, std::string_view) {
        const size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size())
            return QueryResult::Fail("lock." + std::string(rest) + " needs lock.<name>.<solved|entry|field>");
        const std::string_view name = rest.substr(0, dot), field = rest.substr(dot + 1);
        PuzzleSolverDoor* lock = FindLock(name);
        if (!lock) return QueryResult::Fail("no door lock named \"" + std::string(name) + "\"");
        if (field == "solved") return QueryResult::Of(WalkValue::Bool(lock->IsSolved()));
        nlohmann::json value;
        std::string reason;
        if (ReadField(*lock, field == "entry" ? "currentCode" : field, value, &reason))
            return QueryResult::Of(WalkValue::FromJson(value));
        return QueryResult::Fail(reason.empty() ? "no field \"" + std::string(field) + "\" on " + lock->typeName() : reason);
    });
    return true;
}();

} // namespace

void PuzzleSolverDoor::SetNextDoorPuzzleParent(Transform* parent) { nextDoorPuzzleParent = parent; }

void PuzzleSolverDoor::Start() { SubscribeParts(); }

void PuzzleSolverDoor::OnDestroy()
{
    for (Hook& hook : hooks_)
        if (PhysicsObject* part = hook.part.get()) hook.remove(*part);
    hooks_.clear();
}

// ---- touches -------------------------------------------------------------------------------

bool PuzzleSolverDoor::TouchOnPlane(const GestureRecognizer* gesture, Vector3 point, Vector3 normal, Vector3& hit)
{
    const Camera* camera = Camera::main();
    if (!gesture || !camera || normal.sqrMagnitude() == 0.0f) return false;
    const Vector2 touch = gesture->FirstTouchPosition();
    const Ray ray = camera->ScreenPointToRay({touch.x, touch.y, 0.0f});
    float enter = 0.0f;
    if (!Plane(normal, point).Raycast(ray, enter)) return false;
    hit = ray.GetPoint(enter);
    return true;
}

bool PuzzleSolverDoor::DragOnPlane(const GestureRecognizer* gesture, Vector3 point, Vector3 normal, bool& firstTouch,
                                   Vector3& lastHit, Vector3& moved)
{
    Vector3 hit;
    if (!TouchOnPlane(gesture, point, normal, hit)) return false;
    moved = firstTouch ? Vector3::zero : hit - lastHit;
    firstTouch = false;
    lastHit = hit;
    return true;
}

// ---- solving and feedback ------------------------------------------------------------------

void PuzzleSolverDoor::Solve(PhysicsObject* part)
{
    StartComplete(part);
    puzzleSolved = true;
}

bool PuzzleSolverDoor::SolveIfDependenciesMet(PhysicsObject* part)
{
    if (!CheckDependencies()) return false;
    Solve(part);
    return true;
}

void PuzzleSolverDoor::StartComplete(PhysicsObject* part, bool canBeFurtherInteractedWith, bool canBeFurtherTapped)
{
    if (part) StartRoutine(part->CompletePuzzleInteraction(canBeFurtherInteractedWith, canBeFurtherTapped));
}

void PuzzleSolverDoor::StartFailed(PhysicsObject* part, bool canBeFurtherInteractedWith)
{
    if (part) StartRoutine(part->FailedPuzzleInteraction(canBeFurtherInteractedWith));
}

void PuzzleSolverDoor::StartReset(PhysicsObject* part, bool canBeFurtherInteractedWith)
{
    if (part) StartRoutine(part->ResetPuzzleInteraction(canBeFurtherInteractedWith));
}

// ---- sounds --------------------------------------------------------------------------------

void PuzzleSolverDoor::PlayLockSound(const std::string& group)
{
    if (!group.empty() && group != kNoSound) AudioService::PlaySound3DAtTransform(group, transform(), 1.0f);
}

void PuzzleSolverDoor::PlayLockSound2D(const std::string& group)
{
    if (!group.empty() && group != kNoSound) AudioService::PlaySound(group, 1.0f);
}

// ---- timed motion --------------------------------------------------------------------------

float PuzzleSolverDoor::SampleOver(const AnimationCurve& curve, float t, float duration)
{
    return curve.Evaluate(duration > 0.0f ? t / duration : 1.0f);
}

Routine PuzzleSolverDoor::Animate(float duration, AnimationCurve curve, std::function<void(float)> step)
{
    if (duration <= 0.0f) {
        step(SampleOver(curve, 0.0f, duration));
        co_return;
    }
    for (float t = 0.0f; t <= duration;) {
        t += Time::deltaTime;
        step(SampleOver(curve, t, duration));
        co_await NextFrame();
    }
}

Routine PuzzleSolverDoor::PressButton(Ref<Transform> button, float duration, AnimationCurve curve, float depth)
{
    return Animate(duration, std::move(curve), [button, depth](float c) { PoseButton(button.get(), depth * c); });
}

void PuzzleSolverDoor::PoseButton(Transform* button, float z)
{
    if (!button) return;
    const Vector3 at = button->localPosition();
    button->SetLocalPosition({at.x, at.y, z});
}
