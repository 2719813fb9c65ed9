#include "game/puzzles/doors/DoorPuzzleDoorBell.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/PuzzleManagerDoor.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleDoorBell, PuzzleSolverDoor, doorBell, bellButton, buttonAnimationDuration,
              buttonAnimationCurve, timeAfterPressToDoorOpening, sound_BellPressed, sound_BellFailed,
              sound_DoorUnlocks)
ENGINE_STATE(DoorPuzzleDoorBell, doorOpeningTimer, isTouched)

void DoorPuzzleDoorBell::SubscribeParts()
{
    Listen(doorBell.get(), &PhysicsObject::onPlayerInteractionBegin, &DoorPuzzleDoorBell::BellTapped);
}

void DoorPuzzleDoorBell::BellTapped(GestureRecognizer*)
{
    if (isTouched) return;
    // A bell on its own has no order to keep.
    PuzzleManagerDoor* door = GetComponentInParent<PuzzleManagerDoor>(true);
    if (door && !door->CheckSolveOrder(this)) {
        StartFailed(doorBell.get(), true);
        PlayLockSound2D(sound_BellFailed);
        StartRoutine(ResetAfter(StartRoutine(PressAnimation())));
        return;
    }
    CheckResetWhenSolved();
    // Earlier presses, failures and resets end here, before this press starts its own routines,
    // so its button travel plays out.
    StopAllRoutines();
    StartComplete(doorBell.get());
    isTouched = true;
    PlayLockSound2D(sound_BellPressed);
    StartRoutine(PressAnimation());
}

Routine DoorPuzzleDoorBell::PressAnimation()
{
    return PressButton(bellButton, buttonAnimationDuration, buttonAnimationCurve, -kButtonTravel);
}

Routine DoorPuzzleDoorBell::ResetAfter(RoutineHandle travel)
{
    co_await travel;
    // Stops this routine too, which then ends at its return.
    StopAllRoutines();
    StartReset(doorBell.get(), true);
}

void DoorPuzzleDoorBell::Update()
{
    PuzzleSolverDoor::Update();
    if (!isTouched || puzzleSolved) return;
    doorOpeningTimer += Time::deltaTime;
    if (doorOpeningTimer >= timeAfterPressToDoorOpening) puzzleSolved = true;
}

void DoorPuzzleDoorBell::ResetPuzzle()
{
    if (!puzzleSolved && !isTouched) return;
    StopAllRoutines();
    // A press stopped half-way would leave the button stuck in.
    PoseButton(bellButton.get(), -kButtonTravel * buttonAnimationCurve.Evaluate(0.0f));
    StartReset(doorBell.get(), true);
    puzzleSolved = false;
    isTouched = false;
    doorOpeningTimer = 0.0f;
}
