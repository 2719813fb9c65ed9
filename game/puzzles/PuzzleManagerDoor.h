#pragma once
// The manager of a play space's door: watches the door's locks, enforces an optional order of
// solving them, and swings the door open once the play space's polling finds them all solved.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "game/puzzles/PuzzleManagerBase.h"

namespace engine {
class SceneObject;
class Transform;
} // namespace engine

class PuzzleSolverDoor;

class PuzzleManagerDoor : public PuzzleManagerBase {
public:
    enum class DOOR_OPENING_ANIMATION_TYPE : int32_t { NoAnimation = 0, RotateRightSide = 1, DoubleDoor = 2 };

    // Seconds from Initialize until the hint videos start, unless the door is opening by then.
    static constexpr float kHelperVideoDelay = 6.0f;

    // ---- From the scene data ----
    // False: the player may not hold physics objects while this door is visible.
    bool requiresHoldingObjects = false;
    DOOR_OPENING_ANIMATION_TYPE openingAnimationType = DOOR_OPENING_ANIMATION_TYPE::RotateRightSide;
    // Opening progress 0..1 over normalised time 0..1.
    engine::AnimationCurve doorOpeningAnimationCurve = engine::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    float doorOpeningAnimationDuration = 2.0f;
    engine::Ref<engine::Transform> doorTransform;
    // The hinge of a single door, or the right one of a double door; turns 0..90° about its y.
    engine::Ref<engine::Transform> doorPivot;
    // Already seen through the portal, so the play space leaves them out of the spawn animation.
    std::vector<engine::Ref<engine::SceneObject>> visibleThroughDoor;
    engine::Ref<engine::Transform> secondPivot; // the left hinge of a double door; turns 0..-90°
    std::string sound_doorOpened = "[None]";
    // Optional order the locks must be solved in; destroyed entries drop out.
    std::vector<engine::Ref<PuzzleSolverDoor>> enforceSolveOrder;

    // ---- Run-time state ----
    bool doorOpened = false; // set once the opening starts; never cleared
    int32_t nextEnforcedSolveIndex = 0;

    // Starts the delay after which the hint videos play.
    void Initialize() override;
    void Awake() override;
    void Update() override;

    void SetNextDoorPuzzleParent(engine::Transform* parent);
    void SetDoorScale(engine::Vector3 scale);
    bool DoorOpened() const { return doorOpened; }
    bool GetRequiresHoldingObjects() const { return requiresHoldingObjects; }
    // True once the door-solved lines may start: everything solved, or all but one lock (the
    // handle the player turns after the lock has opened). Refreshes the stored results too.
    bool CalculateShouldPlayDoorSolvedDialouge();
    // Whether `solved` may count as solved under `enforceSolveOrder`; resets the locks that a
    // broken order undoes.
    bool CheckSolveOrder(PuzzleSolverDoor* solved);

private:
    engine::Routine HelperVideoDelay();
    engine::Routine OpenDoor();
    // Turns the hinges to the opening progress `c` (0 closed, 1 open).
    void PoseHinges(float c);
};
