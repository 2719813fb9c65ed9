#pragma once
// A logical puzzle of pressure plates: hears its plates' contacts and, by its mode, activates and
// deactivates plates; solved once every plate has been active together for a set time.

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "game/puzzles/PuzzleSolverBase.h"

class PhysicsObject;
class PlayerAvatar;
class PressurePlate;

class PressurePlatePuzzleSolver : public PuzzleSolverBase {
public:
    enum class PUZZLE_MODE : int32_t {
        PRESS_ALL_ONCE = 1,
        PRESS_ALL_ONCE_TIMED = 2,
        PRESS_TO_FLIP_ALL_OTHERS = 3,
        PRESS_ALL_SIMULTANEOUSLY = 4,
        PRESS_ALL_ORDERED = 5,
    };

    // ---- Settings, from the scene data ----
    std::vector<engine::Ref<PressurePlate>> pressurePlates;
    PUZZLE_MODE puzzleMode = PUZZLE_MODE::PRESS_ALL_ONCE;
    float timeValidUntilSolved = 0.0f; // seconds all plates must stay active together

    // ---- Run-time state ----
    float currentTimeValid = 0.0f;
    int32_t nextOrderedPlateIndex = 0;
    bool isSolved = false;
    float puzzleCompletion = 0.0f;

    // Polled by the manager each frame; a second poll in the same frame reads that frame's
    // answer instead of holding twice as fast.
    bool IsSolved() override;
    float GetCompletionPercentage() override;
    bool IgnoreTriggers() const { return !puzzleSpawnAnimationDone || isSolved; }

    void PressurePlatePlayerTriggerEnter(PressurePlate* plate, PlayerAvatar* avatar);
    void PressurePlatePlayerTriggerExit(PressurePlate* plate, PlayerAvatar* avatar);
    void PressurePlateObjectTriggerEnter(PressurePlate* plate, PhysicsObject* object);
    void PressurePlateObjectTriggerExit(PressurePlate* plate, PhysicsObject* object);

    void Start() override;
    void OnDestroy() override;

private:
    void DeactivateIfEmpty(PressurePlate& plate);
    int lastPolledFrame_ = -1;
    bool solvedLookShown_ = false;
    bool subscribed_ = false;
};
