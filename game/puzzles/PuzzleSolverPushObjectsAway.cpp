#include "game/puzzles/PuzzleSolverPushObjectsAway.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Rigidbody.h"
#include "game/physics/PhysicsObject.h"

using namespace engine;

ENGINE_FIELDS(PuzzleSolverPushObjectsAway, PuzzleSolverBase, distance)
ENGINE_STATE(PuzzleSolverPushObjectsAway, puzzleSolved, physicsObjects, amountSolved)

namespace {

// Whether `o` is active, or would be once the children its solver hides are shown again.
bool ActiveOrHidden(const SceneObject& o, const Transform& solver, const std::vector<Ref<SceneObject>>& hidden)
{
    for (const Transform* t = &o.transform(); t && t != &solver; t = t->parent()) {
        const SceneObject& at = *t->sceneObject();
        const bool hiddenByTheSolver =
            std::any_of(hidden.begin(), hidden.end(), [&](const Ref<SceneObject>& h) { return h.get() == &at; });
        if (!at.activeSelf() && !hiddenByTheSolver) return false;
    }
    return true;
}

} // namespace

void PuzzleSolverPushObjectsAway::Awake()
{
    PuzzleSolverBase::Awake();
    // The objects in children hidden till the prerequisites are met belong to the puzzle too:
    // without them it would count as solved the moment they are shown.
    physicsObjects.clear();
    for (PhysicsObject* o : GetComponentsInChildren<PhysicsObject>(true))
        if (ActiveOrHidden(*o->sceneObject(), transform(), hiddenChildren)) physicsObjects.emplace_back(o);
}

void PuzzleSolverPushObjectsAway::Update()
{
    PuzzleSolverBase::Update();
    // A puzzle refuses to solve while a prerequisite is open, even with its objects already clear.
    if (puzzleSolved || !CheckDependencies()) return;
    const Vector3 centre = transform().position();
    bool allAway = true;
    for (Ref<PhysicsObject>& entry : physicsObjects) {
        PhysicsObject* o = entry.get();
        if (!o || !o->CanTapToPush()) continue;
        const Rigidbody* body = o->GetRigidbody();
        Vector3 nearest = body ? body->ClosestPointOnBounds(centre) : o->transform().position();
        nearest.y = centre.y;
        if (Vector3::Distance(nearest, centre) >= distance) {
            StartRoutine(o->CompletePuzzleInteraction(false, false));
            entry.Reset();
            ++amountSolved;
        } else {
            allAway = false;
        }
    }
    if (allAway) puzzleSolved = true;
}

float PuzzleSolverPushObjectsAway::GetCompletionPercentage()
{
    if (puzzleSolved || physicsObjects.empty()) return 1.0f;
    return static_cast<float>(amountSolved) / static_cast<float>(physicsObjects.size());
}
