#pragma once
// The door handle: dragged down on its own plane it turns about its local z, 450° per metre,
// and solves at its solve angle once its prerequisites are; let go, it springs back.

#include <string>

#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"
#include "game/puzzles/PuzzleSolverDoor.h"

class PhysicsObject;

class DoorPuzzleBasic : public PuzzleSolverDoor {
public:
    // Degrees of handle turn per metre of drag.
    static constexpr float kDegreesPerMetre = 450.0f;

    // ---- From the scene data ----
    engine::Ref<PhysicsObject> doorHandle;
    float handleRotationSolved = 45.0f; // degrees; a negative angle solves at or below it
    float handleRotationMax = 45.0f;
    float handleRotationMin = 0.0f;
    // The spring-back runs one second of timer; the curve is sampled at timer ÷ this.
    float releaseAnimationDuration = 1.0f;
    // The share of the released turn left, over normalised time.
    engine::AnimationCurve releaseAnimationCurve = engine::AnimationCurve::EaseInOut(0.0f, 1.0f, 1.0f, 0.0f);
    std::string sound_HandleGrabbed = kNoSound;
    std::string sound_HandleReleased = kNoSound;

    // ---- Run-time state ----
    bool canBeInteractedWith = true;
    bool firstTouch = false;
    bool isTouched = false;
    float distancePulled = 0.0f; // metres
    float pullDistanceAtRelease = 0.0f;
    float handleRotation = 0.0f; // degrees
    float releaseAnimationTimer = 0.0f;
    engine::Vector3 lastRaycastHitOnPlanePosition{};

    void Update() override;

    // The touch handlers of the handle.
    void HandleGrabbed(engine::GestureRecognizer* gesture);
    void HandleDragged(engine::GestureRecognizer* gesture);
    void HandleReleased(engine::GestureRecognizer* gesture);

    // Whether the angle has reached the solve angle, from either side of zero.
    bool ReachedSolveAngle() const;

protected:
    void SubscribeParts() override;
    // What reaching the solve angle does; the plain handle solves when its prerequisites are.
    virtual void SolveAngleReached();
    // A handle that is no longer on the door neither springs back nor takes a release.
    virtual bool HandleGone() const { return false; }
    // The handle turned to `degrees` about its local z.
    void PoseHandle(float degrees);
};
