#pragma once
// A door handle that breaks off when pulled down to its solve angle and falls towards the
// player, uncovering a button behind it; the door unlocks a while after the button is pressed.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/AnimationCurve.h"
#include "game/puzzles/doors/DoorPuzzleBasic.h"

namespace engine {
class GestureRecognizer;
class Transform;
} // namespace engine

class PhysicsObject;

class DoorPuzzleHandleFallsOff : public DoorPuzzleBasic {
public:
    // Speed of the broken-off handle towards the player, in metres per second.
    static constexpr float kFallSpeed = 2.0f;
    // Seconds the fallen handle lies about before it dissolves away.
    static constexpr float kFallenHandleSeconds = 3.0f;

    // ---- From the scene data (the handle's own fields come from DoorPuzzleBasic) ----
    engine::Ref<PhysicsObject> doorButton; // starts not interactable; live once the handle is off
    engine::Ref<engine::Transform> buttonTransform; // moves in along its local -z
    float buttonAnimationDuration = 1.0f;
    // Share of the button's travel over normalised time: in and back out.
    engine::AnimationCurve buttonAnimationCurve{{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};
    float timeAfterPressToDoorOpening = 2.0f;
    std::string sound_ButtonPressed = kNoSound;
    std::string sound_HandleRemoved = kNoSound;

    // ---- Run-time state ----
    float doorOpeningTimer = 0.0f;
    bool handleRemoved = false;

    void ButtonPressed(engine::GestureRecognizer* gesture);

protected:
    void SubscribeParts() override;
    // Breaks the handle off instead of solving.
    void SolveAngleReached() override;
    bool HandleGone() const override { return handleRemoved; }

private:
    void BreakOff(PhysicsObject& handle);
    engine::Routine PressAndUnlock();

    bool buttonPressed_ = false;
};
