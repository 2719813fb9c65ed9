#pragma once
// Moves and turns the player camera in every control mode: one-finger orbit, height and pinch
// around the play space or a pillar in the touch and mouse modes, a keyboard walk with a
// two-finger look in the keyboard mode, the out-of-bounds warning, the camera's flights to and
// from puzzles and through doors, and what a tap aims at.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "game/core/CameraControlMode.h"

namespace engine {
class Camera;
class GestureRecognizer;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class ScaleGestureRecognizer;
class SwipeGestureRecognizer;
class TapGestureRecognizer;
} // namespace engine

class DoorPuzzleZoomZone;
class DoorZoomZone;
class PhysicsObjectInteraction;
class PillarZoomZone;
class PlaySpace;

class PlayerMoveAndLookController : public engine::Component {
public:
    enum class SINGLE_TOUCH_STATE : int32_t { NORMAL = 0, GOING_THROUGH_DOOR = 1, ZOOMED_IN_ON_DOOR_OBJECT = 2 };

    // ---- Settings, from the scene data (metres, seconds, degrees) ----
    float keyboardMovementSpeed = 1.0f;
    float fps_RotationSpeed = 1.0f;
    engine::Vector2 TiltLimits{-80.0f, 80.0f};
    float TiltResetSpeed = 1.0f;
    float maxCamHeight = 3.0f;
    float minCamHeight = 0.25f;
    float angleSpeed = 90.0f;
    float heightSpeed = 2.0f;
    float GoingAwayFromInteractablePinchAmount = 0.05f;
    float maxPinchZoom = 3.0f;
    float minPinchZoom = 0.5f;
    float pinchZoomMultiplier = 1.5f;
    float lookAtDoorDistance = 2.0f;
    float goThoughDoorDistance = 3.0f;
    float pillarZoomOutDistance = 0.5f;
    float pillarZoomOutTime = 2.0f;
    float puzzleZoomOutTime = 1.0f;
    float pressurePlateZoomHeight = 1.0f;
    float pressurePlateZoomDistance = 1.0f;
    float maxZoomZoneRaycastDistance = 10.0f;
    float touchLongPressSensitivity = 10.0f;
    float moveDurationMin = 1.0f;
    float moveDurationMax = 2.0f;
    float moveThroughDoorTime = 4.0f;
    float rotateAfterDoorTime = 1.5f;
    float pillarZoomOutTimeDoorsOnly = 0.5f;
    float puzzleZoomOutTimeDoorsOnly = 0.5f;
    float moveDurationMinDoorsOnly = 0.5f;
    float moveDurationMaxDoorsOnly = 1.0f;
    float moveThroughDoorTimeDoorsOnly = 2.0f;
    float rotateAfterDoorTimeDoorsOnly = 1.0f;
    float mouseLongPressSensitivity = 15.0f;
    float scrollWheelSensitivity = 1.0f;
    engine::Ref<PhysicsObjectInteraction> physicsObjectInteraction;
    float outsideWarningPlaneDistance = 3.0f;
    float outsideWarningFadeDistance = 1.0f;

    // ---- Run-time state ----
    engine::Ref<engine::Camera> myCamera;
    SINGLE_TOUCH_STATE singleTouchState = SINGLE_TOUCH_STATE::NORMAL;
    engine::Vector2 amountTilt{};
    engine::Vector2 longPressDeltaMovement{};
    bool resetTilt = false;
    bool isPinching = false;
    bool isZoomingOut = false;
    engine::Ref<DoorPuzzleZoomZone> currentDoorPuzzleZoomZone;
    engine::Ref<PillarZoomZone> currentPillarZoomZone;
    engine::Ref<DoorZoomZone> currentDoorZoomZone;
    engine::Ref<engine::Transform> goToTargetTransform;
    float pinchDistance = 0.0f;
    float pinchSensitivity = 1.0f;
    float moveSpeed = 10.0f;
    float zoomDistanceOnPinch = 0.0f;
    engine::Vector3 globalPositionOnPinch{};
    float currentCamAngle = 0.0f;
    float currentCamAngleSmooth = 0.0f;
    float currentCamHeight = 1.0f;
    float currentCamHeightSmooth = 1.0f;
    float fixedMaxPinchZoom = 0.0f;
    float fixedMinPinchZoom = 0.0f;
    float pillarZoomOutTimeAdjusted = 2.0f;
    float puzzleZoomOutTimeAdjusted = 1.0f;
    float moveDurationMinAdjusted = 1.0f;
    float moveDurationMaxAdjusted = 2.0f;
    float moveThroughDoorTimeAdjusted = 4.0f;
    float rotateAfterDoorTimeAdjusted = 1.5f;
    // What the out-of-bounds warning asks of the camera overlay and the ambience, which join the
    // game later: the overlay's intensity (0 when off), the distance left to the warning plane
    // and the outside-bounds sound level.
    bool outOfBoundsOverlayEnabled = false;
    float outOfBoundsIntensity = 0.0f;
    float outOfBoundsDistance = 0.0f;
    float outsideBoundsSound = 0.0f;

    static inline engine::Ref<PlayerMoveAndLookController> instance;
    static PlayerMoveAndLookController* GetInstance() { return instance.get(); }

    // Copied from the instance at initialisation, for the zoom zones.
    static engine::Vector3 GetGlobalCenterOfRotation() { return globalCenterOfRotation_; }
    static float GetMaxPinchZoom() { return maxPinchZoom_; }
    static float GetMinPinchZoom() { return minPinchZoom_; }
    static float GetPressurePlateZoomHeight() { return pressurePlateZoomHeight_; }
    static float GetPressurePlateZoomDistance() { return pressurePlateZoomDistance_; }

    // Called once by the camera rig's setup, after the event hub exists.
    void Initialize();

    void SetScrollWheelSensitivity(float newValue) { pinchSensitivity = newValue; }
    float GetScrollWheelSensitivity() const { return pinchSensitivity; }

    // The point `height` above `pos`, but never below it and never more than 1 m above.
    static engine::Vector3 SetClampedHeightInPos(engine::Vector3 pos, float height);
    // An animation's progress at `timer` of `duration`: smoothstep, done at once for a zero
    // or negative duration.
    static float Progress(float timer, float duration);
    // The duration of a move to an interactable or to the door over `distance` metres.
    float MoveDuration(float distance) const;

    // Stops the running camera animation (and the first door view) and starts this one.
    void StartCameraAnimation(engine::Routine routine);
    bool CameraAnimationRunning() const { return cameraAnimation_.IsRunning(); }

    engine::Routine GoingTroughDoorAnimation();
    engine::Routine GoingToInteractableAnimation();
    engine::Routine GoingAwayFromInteractableAnimation(float animDuration);
    engine::Routine GoingAwayFromPillarAnimation(float animDuration);
    engine::Routine DisableBackButton(float delay);
    engine::Routine SetFirstDoorZoomZone();

    void TapGesture_StateUpdated(engine::GestureRecognizer* gesture);
    void SwipeGesture_StateUpdated(engine::GestureRecognizer* gesture);
    void LongPressGesture_StateUpdated(engine::GestureRecognizer* gesture);
    void ScaleGesture_StateUpdated(engine::GestureRecognizer* gesture);
    void TiltGesture_StateUpdated(engine::GestureRecognizer* gesture);
    void BackButtonClickedHandler();
    void EnterPlaySpaceHandler(PlaySpace* playSpace);

    // The tap's choice for a ray, without acting on it: what a tap there would do.
    enum class TapTarget : int32_t { NONE, DOOR_EXIT, PHYSICS_OBJECT, DOOR_PUZZLE_ZONE, PILLAR_ZONE, DOOR_ZONE };

    // The recognisers registered now (none while disabled), for tests and the mode change.
    std::vector<const engine::GestureRecognizer*> RegisteredRecognizers() const;
    CameraControlMode RegisteredMode() const { return registeredMode_; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend struct PlayerMoveAndLookControllerProbe;

    void ApplyModeValues();
    void RegisterRecognizers();
    void UnregisterRecognizers();
    void OutOfBoundsWarning();
    void SingleTouchMovement();
    void OrbitStep(engine::Transform& cam, engine::Vector3 lookTarget);
    void PinchZoom(engine::Transform& cam, engine::Vector3 lookTarget);
    void DoorZoneStep();
    void KeyboardMovement();
    void SetAvatarStatus(bool onFloor);
    DoorZoomZone* FindDoorZoomZone(bool includeInactive) const;
    // Ends the first door view if it is still flying (a tap or another animation took over).
    void StopFirstDoorView();
    // What a tap along `ray` aims at; fills the zone it found.
    TapTarget ChooseTapTarget(const engine::Ray& ray, engine::GestureRecognizer* gesture, DoorPuzzleZoomZone*& doorPuzzleZone,
                              PillarZoomZone*& pillarZone, DoorZoomZone*& doorZone);
    engine::Transform* CameraTransform() const;
    bool SingleFinger() const;

    std::shared_ptr<engine::TapGestureRecognizer> tapGesture_;
    std::shared_ptr<engine::LongPressGestureRecognizer> longPressGesture_;
    std::shared_ptr<engine::ScaleGestureRecognizer> scaleGesture_;
    std::shared_ptr<engine::SwipeGestureRecognizer> swipeGesture_;
    std::shared_ptr<engine::PanGestureRecognizer> tiltGesture_;
    CameraControlMode registeredMode_ = CameraControlMode::UNDEFINED;
    bool recognizersRegistered_ = false;

    engine::RoutineHandle cameraAnimation_;
    engine::RoutineHandle firstDoorView_;
    bool subscribed_ = false;
    // The height the orbit last wrote: a camera placed from outside (a portal, a test's pose)
    // is taken up as it stands instead of being pulled back.
    float writtenHeight_ = 0.0f;
    bool hasWrittenHeight_ = false;

    static inline engine::Vector3 globalCenterOfRotation_{};
    static inline float maxPinchZoom_ = 3.0f;
    static inline float minPinchZoom_ = 0.5f;
    static inline float pressurePlateZoomHeight_ = 1.0f;
    static inline float pressurePlateZoomDistance_ = 1.0f;
};
