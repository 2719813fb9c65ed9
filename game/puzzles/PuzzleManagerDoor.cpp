#include "game/puzzles/PuzzleManagerDoor.h"

#include <algorithm>

#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/query/WalkQueries.h"
#include "engine/scene/SceneManager.h"
#include "game/puzzles/PuzzleSolverDoor.h"
#include "game/world/PlaySpace.h"

using namespace engine;
using Opening = PuzzleManagerDoor::DOOR_OPENING_ANIMATION_TYPE;

ENGINE_ENUM(PuzzleManagerDoor::DOOR_OPENING_ANIMATION_TYPE, NoAnimation, RotateRightSide, DoubleDoor)
ENGINE_FIELDS(PuzzleManagerDoor, PuzzleManagerBase, requiresHoldingObjects, openingAnimationType,
              doorOpeningAnimationCurve, doorOpeningAnimationDuration, doorTransform, doorPivot, visibleThroughDoor,
              secondPivot, sound_doorOpened, enforceSolveOrder)
ENGINE_STATE(PuzzleManagerDoor, doorOpened, nextEnforcedSolveIndex)

namespace {

// "door.<name>.open": whether the door of the play space of that name (or the door object of
// that name) has begun to open.
const bool kQueries = [] {
    WalkQueries::Register("door.", [](std::string_view rest, std::string_view) {
        constexpr std::string_view kOpen = ".open";
        if (rest.size() <= kOpen.size() || rest.substr(rest.size() - kOpen.size()) != kOpen)
            return QueryResult::Fail("door." + std::string(rest) + " needs door.<name>.open");
        const std::string_view name = rest.substr(0, rest.size() - kOpen.size());
        for (PlaySpace* space : FindObjectsOfType<PlaySpace>(true))
            if (space->sceneObject()->name == name) {
                const PuzzleManagerDoor* door = space->doorPuzzleManagerInstance.get();
                return QueryResult::Of(WalkValue::Bool(door && door->DoorOpened()));
            }
        for (PuzzleManagerDoor* door : FindObjectsOfType<PuzzleManagerDoor>(true))
            if (door->sceneObject()->name == name) return QueryResult::Of(WalkValue::Bool(door->DoorOpened()));
        return QueryResult::Fail("no play space or door named \"" + std::string(name) + "\"");
    });
    return true;
}();

} // namespace

void PuzzleManagerDoor::Awake()
{
    PuzzleManagerBase::Awake();
    for (const Ref<PuzzleSolverBase>& solver : allPuzzles)
        if (!solver.As<PuzzleSolverDoor>())
            Log::Warning("PuzzleManagerDoor on \"", name(), "\": solver ", solver->typeName(), " on \"", solver->name(),
                         "\" is not a door lock, so the door's locks skip it");
}

void PuzzleManagerDoor::Initialize() { StartRoutine(HelperVideoDelay()); }

Routine PuzzleManagerDoor::HelperVideoDelay()
{
    co_await Seconds(kHelperVideoDelay);
    if (!doorOpened) ActivateHelperVideo();
}

void PuzzleManagerDoor::Update()
{
    // Only the play space's polling moves allPuzzlesSolved; the door merely follows it.
    if (!allPuzzlesSolved || doorOpened) return;
    doorOpened = true;
    StartRoutine(OpenDoor());
}

Routine PuzzleManagerDoor::OpenDoor()
{
    DeactivateHelperVideo();
    if (!sound_doorOpened.empty() && sound_doorOpened != "[None]")
        AudioService::PlaySound3DAtTransform(sound_doorOpened, transform(), 1.0f);
    if (openingAnimationType == Opening::NoAnimation) co_return;
    const float duration = doorOpeningAnimationDuration;
    if (duration <= 0.0f) {
        PoseHinges(doorOpeningAnimationCurve.Evaluate(1.0f));
        co_return;
    }
    // The timer advances before sampling, so the last sample may lie just past the curve's end.
    for (float t = 0.0f; t <= duration;) {
        t += Time::deltaTime;
        PoseHinges(doorOpeningAnimationCurve.Evaluate(t / duration));
        co_await NextFrame();
    }
}

void PuzzleManagerDoor::PoseHinges(float c)
{
    // The hinges keep the door's own tilt (its world x and z angles) and turn about y.
    const Transform* door = doorTransform.get();
    const Vector3 tilt = door ? door->eulerAngles() : Vector3::zero;
    if (Transform* pivot = doorPivot.get()) pivot->SetLocalRotation(Quaternion::Euler(tilt.x, 90.0f * c, tilt.z));
    if (openingAnimationType != Opening::DoubleDoor) return;
    if (Transform* pivot = secondPivot.get()) pivot->SetLocalRotation(Quaternion::Euler(tilt.x, -90.0f * c, tilt.z));
}

void PuzzleManagerDoor::SetNextDoorPuzzleParent(Transform* parent)
{
    for (const Ref<PuzzleSolverBase>& solver : allPuzzles)
        if (PuzzleSolverDoor* lock = solver.As<PuzzleSolverDoor>().get()) lock->SetNextDoorPuzzleParent(parent);
}

void PuzzleManagerDoor::SetDoorScale(Vector3 scale)
{
    if (Transform* door = doorTransform.get()) door->SetLocalScale(scale);
}

bool PuzzleManagerDoor::CalculateShouldPlayDoorSolvedDialouge()
{
    if (CalculateAllPuzzlesSolved()) return true; // drops destroyed locks, too
    const size_t n = allPuzzles.size();
    if (n == 0) return true;
    if (n == 1) return allPuzzles.front()->IsSolved();
    size_t done = 0;
    for (const Ref<PuzzleSolverBase>& ref : allPuzzles) {
        PuzzleSolverBase* s = ref.get();
        if (s->enabled() && (s->IsSolved() || !s->RequiredForLevelProgression())) ++done;
    }
    return done + 1 >= n;
}

bool PuzzleManagerDoor::CheckSolveOrder(PuzzleSolverDoor* solved)
{
    // Destroyed entries leave the order; the index keeps pointing at the same live lock.
    int32_t removedBefore = 0;
    for (size_t i = 0; i < enforceSolveOrder.size() && static_cast<int32_t>(i) < nextEnforcedSolveIndex; ++i)
        removedBefore += enforceSolveOrder[i] ? 0 : 1;
    std::erase_if(enforceSolveOrder, [](const Ref<PuzzleSolverDoor>& lock) { return !lock; });
    nextEnforcedSolveIndex -= removedBefore;

    const int32_t size = static_cast<int32_t>(enforceSolveOrder.size());
    if (nextEnforcedSolveIndex >= size) return true;
    auto resetFrom = [&](int32_t first) {
        for (int32_t i = first; i < size; ++i)
            if (PuzzleSolverDoor* lock = enforceSolveOrder[static_cast<size_t>(i)].get()) lock->ResetPuzzle();
    };
    if (enforceSolveOrder[static_cast<size_t>(nextEnforcedSolveIndex)] == solved) {
        ++nextEnforcedSolveIndex;
        resetFrom(nextEnforcedSolveIndex);
        return true;
    }
    // A broken order undoes every lock; a press of the first lock starts a new attempt.
    const bool restarts = enforceSolveOrder.front() == solved;
    resetFrom(restarts ? 1 : 0);
    nextEnforcedSolveIndex = restarts ? 1 : 0;
    return restarts;
}
