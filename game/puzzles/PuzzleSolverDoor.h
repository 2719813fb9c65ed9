#pragma once
// Base of every door lock: solved once the lock sets `puzzleSolved`, which the door manager polls.
// It is also the one frame all locks share, so a new kind of lock holds only its own behaviour:
// hooks on its parts' events (made at the first frame, dropped at destruction), the touch carried
// onto a part's plane, the solve with its prerequisite check and the part's feedback, the lock's
// sounds, and the timed press of a key or button.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/PuzzleSolverBase.h"

namespace engine {
class GestureRecognizer;
class Transform;
} // namespace engine

class PuzzleSolverDoor : public PuzzleSolverBase {
public:
    // The name a lock's sound group has when it plays nothing.
    static constexpr const char* kNoSound = "[None]";
    // How far a pressed key or button travels along its local z.
    static constexpr float kButtonTravel = 0.015f;

    // ---- Run-time state ----
    // Where the next play space keeps its previous door puzzle; stored for the locks' use.
    engine::Ref<engine::Transform> nextDoorPuzzleParent;
    bool puzzleSolved = false;

    // A door lock always counts towards its door.
    PuzzleSolverDoor() { requiredForLevelProgression = true; }

    bool IsSolved() override { return puzzleSolved; }
    float GetCompletionPercentage() override { return puzzleSolved ? 1.0f : 0.0f; }

    // Hooks the parts at the first frame; a lock that overrides it calls the base first.
    void Start() override;
    void OnDestroy() override;

    // For scripted play-throughs and the debug menu, which skip the lock's own input.
    virtual void ForceSolve() { puzzleSolved = true; }
    void SetNextDoorPuzzleParent(engine::Transform* parent);

    // Where a ray from the main camera through the gesture's first touch meets the plane
    // through `point` with normal `normal`; false without a gesture or camera, or when the ray
    // runs parallel to the plane or away from it.
    static bool TouchOnPlane(const engine::GestureRecognizer* gesture, engine::Vector3 point, engine::Vector3 normal,
                             engine::Vector3& hit);
    // Samples `curve` at `t / duration`; a duration of zero or less samples the curve's end.
    static float SampleOver(const engine::AnimationCurve& curve, float t, float duration);

protected:
    // Hooks this lock's handlers on its parts; called once from Start.
    virtual void SubscribeParts() {}
    // Hooks `handler` of lock `L` on `event` of `part` until this lock is destroyed; nothing
    // for a missing part.
    template <class L, class... Args>
    void Listen(PhysicsObject* part, engine::Callbacks<Args...> PhysicsObject::*event, void (L::*handler)(Args...))
    {
        if (!part) return;
        L* self = static_cast<L*>(this);
        const auto id = (part->*event).Add(self, [self, handler](Args... args) { (self->*handler)(args...); });
        hooks_.push_back({engine::Ref<PhysicsObject>(part), [event, id](PhysicsObject& p) { (p.*event).Remove(id); }});
    }

    // A drag's step on a part's plane, false when the touch misses the plane (the step is then
    // ignored). The first hit after a grab (`firstTouch`) only starts the drag, with no way moved;
    // each later one gives the way from the previous hit in `moved`. The hit is kept in `lastHit`.
    static bool DragOnPlane(const engine::GestureRecognizer* gesture, engine::Vector3 point, engine::Vector3 normal,
                            bool& firstTouch, engine::Vector3& lastHit, engine::Vector3& moved);

    // Sets `puzzleSolved` and plays the part's success feedback, after which it takes no touch.
    void Solve(PhysicsObject* part);
    // Solves only when every prerequisite is solved; says whether it did.
    bool SolveIfDependenciesMet(PhysicsObject* part);
    // The part's feedback routines, run on this lock.
    void StartComplete(PhysicsObject* part, bool canBeFurtherInteractedWith = false, bool canBeFurtherTapped = false);
    void StartFailed(PhysicsObject* part, bool canBeFurtherInteractedWith);
    void StartReset(PhysicsObject* part, bool canBeFurtherInteractedWith);

    // A sound group at this lock, or without position; "[None]" and empty play nothing.
    void PlayLockSound(const std::string& group);
    static void PlayLockSound2D(const std::string& group);

    // Each frame while the timer, before that frame's advance, is at most `duration`: the timer
    // advances by the frame time, then `step` gets the curve's value at timer / duration. A
    // duration of zero or less takes one step at the curve's end.
    static engine::Routine Animate(float duration, engine::AnimationCurve curve, std::function<void(float)> step);
    // A key or button pressed in along its local z by `depth` × the curve, its x and y kept.
    static engine::Routine PressButton(engine::Ref<engine::Transform> button, float duration,
                                       engine::AnimationCurve curve, float depth);
    // A key or button put at local z `z`, its x and y kept; nothing for none.
    static void PoseButton(engine::Transform* button, float z);

private:
    struct Hook {
        engine::Ref<PhysicsObject> part;
        std::function<void(PhysicsObject&)> remove;
    };
    std::vector<Hook> hooks_;
};
