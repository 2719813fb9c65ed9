#pragma once
// One bell button: a tap rings it, and two seconds later it counts as solved. Bells on one door
// can be bound to an order of pressing by the door's manager; a press out of order buzzes and
// undoes the bells pressed so far.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "game/puzzles/PuzzleSolverDoor.h"

namespace engine {
class GestureRecognizer;
class Transform;
} // namespace engine

class PhysicsObject;

class DoorPuzzleDoorBell : public PuzzleSolverDoor {
public:
    // ---- From the scene data ----
    engine::Ref<PhysicsObject> doorBell;        // takes the tap
    engine::Ref<engine::Transform> bellButton;  // moves in along its local -z
    float buttonAnimationDuration = 1.0f;
    // Share of the button's travel over normalised time: in and back out.
    engine::AnimationCurve buttonAnimationCurve{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
    float timeAfterPressToDoorOpening = 2.0f;
    std::string sound_BellPressed = kNoSound;
    std::string sound_BellFailed = kNoSound;
    std::string sound_DoorUnlocks = kNoSound; // kept for the scene data; the bell never plays it

    // ---- Run-time state ----
    float doorOpeningTimer = 0.0f;
    bool isTouched = false;

    void Update() override;
    // Back to idle from touched or solved; the door manager calls it on a press out of order.
    void ResetPuzzle() override;

    void BellTapped(engine::GestureRecognizer* gesture);

protected:
    void SubscribeParts() override;

private:
    engine::Routine PressAnimation();
    // After a refused press's button travel: every routine of the bell ends and its feedback
    // goes back to idle. Stopped with the travel by a later press.
    engine::Routine ResetAfter(engine::RoutineHandle travel);
};
