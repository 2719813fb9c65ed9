#include "game/player/PlayerMoveAndLookController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gestures/GestureService.h"
#include "engine/gestures/LongPressGestureRecognizer.h"
#include "engine/gestures/PanGestureRecognizer.h"
#include "engine/gestures/ScaleGestureRecognizer.h"
#include "engine/gestures/SwipeGestureRecognizer.h"
#include "engine/gestures/TapGestureRecognizer.h"
#include "engine/input/Input.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Camera.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/core/Events.h"
#include "game/player/DoorPuzzleZoomZone.h"
#include "game/player/DoorZoomZone.h"
#include "game/player/PhysicsObjectInteraction.h"
#include "game/player/PillarZoomZone.h"
#include "game/player/PlayerAvatar.h"
#include "game/ui/IngameUI.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"

using namespace engine;
using Controller = PlayerMoveAndLookController;
using State = Controller::SINGLE_TOUCH_STATE;
using Mode = CameraControlMode;

ENGINE_ENUM(PlayerMoveAndLookController::SINGLE_TOUCH_STATE, NORMAL, GOING_THROUGH_DOOR, ZOOMED_IN_ON_DOOR_OBJECT)
ENGINE_FIELDS(PlayerMoveAndLookController, engine::Component, keyboardMovementSpeed, fps_RotationSpeed, TiltLimits, TiltResetSpeed,
              maxCamHeight, minCamHeight, angleSpeed, heightSpeed, GoingAwayFromInteractablePinchAmount, maxPinchZoom, minPinchZoom,
              pinchZoomMultiplier, lookAtDoorDistance, goThoughDoorDistance, pillarZoomOutDistance, pillarZoomOutTime,
              puzzleZoomOutTime, pressurePlateZoomHeight, pressurePlateZoomDistance, maxZoomZoneRaycastDistance,
              touchLongPressSensitivity, moveDurationMin, moveDurationMax, moveThroughDoorTime, rotateAfterDoorTime,
              pillarZoomOutTimeDoorsOnly, puzzleZoomOutTimeDoorsOnly, moveDurationMinDoorsOnly, moveDurationMaxDoorsOnly,
              moveThroughDoorTimeDoorsOnly, rotateAfterDoorTimeDoorsOnly, mouseLongPressSensitivity, scrollWheelSensitivity,
              physicsObjectInteraction, outsideWarningPlaneDistance, outsideWarningFadeDistance, singleTouchState, amountTilt,
              longPressDeltaMovement, resetTilt, isPinching, isZoomingOut, currentDoorPuzzleZoomZone, currentPillarZoomZone,
              currentDoorZoomZone, goToTargetTransform, pinchDistance, pinchSensitivity, moveSpeed, zoomDistanceOnPinch,
              globalPositionOnPinch, currentCamAngle, currentCamAngleSmooth, currentCamHeight, currentCamHeightSmooth,
              fixedMaxPinchZoom, fixedMinPinchZoom, pillarZoomOutTimeAdjusted, puzzleZoomOutTimeAdjusted, moveDurationMinAdjusted,
              moveDurationMaxAdjusted, moveThroughDoorTimeAdjusted, rotateAfterDoorTimeAdjusted, outOfBoundsOverlayEnabled,
              outOfBoundsIntensity, outOfBoundsDistance, outsideBoundsSound)

namespace {

Vector3 Horizontal(Vector3 v) { return {v.x, 0.0f, v.z}; }

// A zone the camera leaves becomes a tap target again.
template <class Zone> void ReEnable(Zone* zone)
{
    if (zone) zone->SetColliderEnabled(true);
}

template <class Zone> Zone* FirstZone(const std::vector<RaycastHit>& hits, bool (*accept)(const Zone&) = nullptr)
{
    for (const RaycastHit& hit : hits)
        if (const Collider* c = hit.collider.get())
            if (Zone* zone = c->GetComponent<Zone>(); zone && (!accept || accept(*zone))) return zone;
    return nullptr;
}

const char* StateName(State s)
{
    switch (s) {
    case State::NORMAL: return "NORMAL";
    case State::GOING_THROUGH_DOOR: return "GOING_THROUGH_DOOR";
    case State::ZOOMED_IN_ON_DOOR_OBJECT: return "ZOOMED_IN_ON_DOOR_OBJECT";
    }
    return "NORMAL";
}

// Walkthroughs read where the player stands and what the camera is on.
const bool kQueries = [] {
    auto withController = [](auto read) {
        return [read](std::string_view, std::string_view) {
            Controller* c = Controller::GetInstance();
            if (!c) return QueryResult::Fail("no player controller (the camera rig is not there)");
            return read(*c);
        };
    };
    WalkQueries::Register("player.state", withController([](Controller& c) {
        return QueryResult::Of(WalkValue::String(StateName(c.singleTouchState)));
    }));
    WalkQueries::Register("player.height", withController([](Controller& c) {
        return QueryResult::Of(WalkValue::Number(c.transform().localPosition().y));
    }));
    WalkQueries::Register("player.radius", withController([](Controller& c) {
        const Vector3 d = Horizontal(c.transform().position() - Controller::GetGlobalCenterOfRotation());
        return QueryResult::Of(WalkValue::Number(d.magnitude()));
    }));
    WalkQueries::Register("player.puzzleDistance", withController([](Controller& c) {
        const PillarZoomZone* pillar = c.currentPillarZoomZone.get();
        if (!pillar) return QueryResult::Fail("the camera is at no pillar");
        return QueryResult::Of(WalkValue::Number(Vector3::Distance(c.transform().position(), pillar->GetCenterOfSolutionPosition())));
    }));
    WalkQueries::Register("player.zone", withController([](Controller& c) {
        const Component* zone = c.currentDoorPuzzleZoomZone.get();
        if (!zone) zone = c.currentPillarZoomZone.get();
        return QueryResult::Of(WalkValue::String(zone ? zone->sceneObject()->name : "none"));
    }));
    WalkQueries::Register("avatar.y", [](std::string_view, std::string_view) {
        PlayerAvatar* avatar = PlayerAvatar::GetInstance();
        if (!avatar) return QueryResult::Fail("no player avatar (the camera rig is not there)");
        return QueryResult::Of(WalkValue::Number(avatar->transform().position().y));
    });
    return true;
}();

} // namespace

// ---- Small pure pieces ----

Vector3 Controller::SetClampedHeightInPos(Vector3 pos, float height)
{
    return {pos.x, Mathf::Clamp(pos.y + height, pos.y, pos.y + 1.0f), pos.z};
}

float Controller::Progress(float timer, float duration)
{
    if (duration <= 0.0f) return 1.0f;
    return Mathf::SmoothStep(0.0f, 1.0f, timer / duration);
}

float Controller::MoveDuration(float distance) const
{
    return Mathf::Lerp(moveDurationMinAdjusted, moveDurationMaxAdjusted, Mathf::Clamp01(distance));
}

bool Controller::SingleFinger() const { return Configuration::IsSingleFinger(Configuration::GetCameraControlMode()); }

Transform* Controller::CameraTransform() const
{
    Camera* camera = myCamera.get();
    return camera ? &camera->transform() : nullptr;
}

// ---- Life cycle ----

void Controller::Initialize()
{
    instance = this;
    myCamera = GetComponent<Camera>();
    const Mode mode = Configuration::GetCameraControlMode();
    if (mode != Mode::MOBILE_AR)
        if (Transform* parent = transform().parent()) parent->SetPositionAndRotation(Vector3::zero, Quaternion::identity);
    StartRoutine(SetFirstDoorZoomZone());
    maxPinchZoom_ = maxPinchZoom;
    minPinchZoom_ = minPinchZoom;
    pressurePlateZoomHeight_ = pressurePlateZoomHeight;
    pressurePlateZoomDistance_ = pressurePlateZoomDistance;
    ApplyModeValues();
    if (Events* events = Events::GetInstance(); events && !subscribed_) {
        events->playerEnterPlaySpace.Add(this, &Controller::EnterPlaySpaceHandler);
        events->backButtonClicked.Add(this, &Controller::BackButtonClickedHandler);
        subscribed_ = true;
    }
}

void Controller::ApplyModeValues()
{
    const Mode mode = Configuration::GetCameraControlMode();
    // A desktop plays the single-finger modes with the mouse: the left button is the finger and
    // the wheel pinches.
    Input::mouseAsTouch = Configuration::IsSingleFinger(mode);
    struct Values {
        float pinch, speed, pillarOut, puzzleOut, moveMin, moveMax, throughDoor, rotateAfterDoor;
    };
    const Values plain{0.0f, 0.0f, pillarZoomOutTime, puzzleZoomOutTime, moveDurationMin, moveDurationMax, moveThroughDoorTime,
                       rotateAfterDoorTime};
    Values v{1.0f, 10.0f, 2.0f, 1.0f, 1.0f, 2.0f, 4.0f, 1.5f}; // the other modes keep the initial values
    switch (mode) {
    case Mode::MOBILE_TOUCH:
        v = plain;
        v.pinch = pinchZoomMultiplier;
        v.speed = touchLongPressSensitivity;
        break;
    case Mode::WINDOWS_MOUSE_ONLY:
        v = plain;
        v.pinch = scrollWheelSensitivity;
        v.speed = mouseLongPressSensitivity;
        break;
    case Mode::MOBILE_TOUCH_DOORS_ONLY:
        v = {pinchZoomMultiplier,      touchLongPressSensitivity, pillarZoomOutTimeDoorsOnly,   puzzleZoomOutTimeDoorsOnly,
             moveDurationMinDoorsOnly, moveDurationMaxDoorsOnly,  moveThroughDoorTimeDoorsOnly, rotateAfterDoorTimeDoorsOnly};
        break;
    default: break;
    }
    pinchSensitivity = v.pinch;
    moveSpeed = v.speed;
    pillarZoomOutTimeAdjusted = v.pillarOut;
    puzzleZoomOutTimeAdjusted = v.puzzleOut;
    moveDurationMinAdjusted = v.moveMin;
    moveDurationMaxAdjusted = v.moveMax;
    moveThroughDoorTimeAdjusted = v.throughDoor;
    rotateAfterDoorTimeAdjusted = v.rotateAfterDoor;
}

void Controller::OnEnable() { RegisterRecognizers(); }

void Controller::OnDisable() { UnregisterRecognizers(); }

void Controller::OnDestroy()
{
    UnregisterRecognizers();
    if (Events* events = Events::GetInstance(); events && subscribed_) {
        events->playerEnterPlaySpace.Remove(this, &Controller::EnterPlaySpaceHandler);
        events->backButtonClicked.Remove(this, &Controller::BackButtonClickedHandler);
    }
    subscribed_ = false;
    if (instance.get() == this) instance = nullptr;
}

void Controller::RegisterRecognizers()
{
    if (recognizersRegistered_) return;
    const Mode mode = Configuration::GetCameraControlMode();
    registeredMode_ = mode;
    recognizersRegistered_ = true;
    if (Configuration::IsSingleFinger(mode)) {
        tapGesture_ = std::make_shared<TapGestureRecognizer>();
        tapGesture_->SetRequiredTouches(1);
        tapGesture_->movementThresholdInches = 0.05f;
        tapGesture_->allowSimultaneousExecutionWithAllGestures = true;
        tapGesture_->stateUpdated.Add(this, &Controller::TapGesture_StateUpdated);
        GestureService::AddRecognizer(tapGesture_);

        longPressGesture_ = std::make_shared<LongPressGestureRecognizer>();
        longPressGesture_->SetRequiredTouches(1);
        longPressGesture_->minimumDurationSeconds = 0.05f;
        longPressGesture_->movementThresholdInches = mode == Mode::WINDOWS_MOUSE_ONLY ? 2.0f : 0.35f;
        longPressGesture_->allowSimultaneousExecutionWithAllGestures = true;
        longPressGesture_->stateUpdated.Add(this, &Controller::LongPressGesture_StateUpdated);
        GestureService::AddRecognizer(longPressGesture_);

        scaleGesture_ = std::make_shared<ScaleGestureRecognizer>();
        scaleGesture_->thresholdInches = 0.02f;
        scaleGesture_->allowSimultaneousExecutionWithAllGestures = false;
        scaleGesture_->stateUpdated.Add(this, &Controller::ScaleGesture_StateUpdated);
        GestureService::AddRecognizer(scaleGesture_);
    }
    if (mode == Mode::MOBILE_TOUCH || mode == Mode::MOBILE_TOUCH_DOORS_ONLY) {
        swipeGesture_ = std::make_shared<SwipeGestureRecognizer>();
        swipeGesture_->SetRequiredTouches(1);
        swipeGesture_->minimumDistanceInches = 0.5f;
        swipeGesture_->directionThreshold = 2.0f;
        swipeGesture_->endsWhenTouchEnds = true;
        swipeGesture_->allowSimultaneousExecutionWithAllGestures = true;
        swipeGesture_->stateUpdated.Add(this, &Controller::SwipeGesture_StateUpdated);
        GestureService::AddRecognizer(swipeGesture_);
    }
    if (mode == Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD) {
        tiltGesture_ = std::make_shared<PanGestureRecognizer>();
        tiltGesture_->SetRequiredTouches(2);
        tiltGesture_->stateUpdated.Add(this, &Controller::TiltGesture_StateUpdated);
        GestureService::AddRecognizer(tiltGesture_);
    }
}

// Removes exactly what was registered, whatever the mode has become since.
void Controller::UnregisterRecognizers()
{
    auto drop = [this](auto& recognizer, void (Controller::*handler)(GestureRecognizer*)) {
        if (!recognizer) return;
        recognizer->stateUpdated.Remove(this, handler);
        GestureService::RemoveRecognizer(recognizer.get());
        recognizer.reset();
    };
    drop(tapGesture_, &Controller::TapGesture_StateUpdated);
    drop(longPressGesture_, &Controller::LongPressGesture_StateUpdated);
    drop(scaleGesture_, &Controller::ScaleGesture_StateUpdated);
    drop(swipeGesture_, &Controller::SwipeGesture_StateUpdated);
    drop(tiltGesture_, &Controller::TiltGesture_StateUpdated);
    recognizersRegistered_ = false;
    registeredMode_ = Mode::UNDEFINED;
    longPressDeltaMovement = Vector2::zero;
    amountTilt = Vector2::zero;
}

std::vector<const GestureRecognizer*> Controller::RegisteredRecognizers() const
{
    std::vector<const GestureRecognizer*> out;
    for (const GestureRecognizer* r : {static_cast<const GestureRecognizer*>(tapGesture_.get()),
                                       static_cast<const GestureRecognizer*>(longPressGesture_.get()),
                                       static_cast<const GestureRecognizer*>(scaleGesture_.get()),
                                       static_cast<const GestureRecognizer*>(swipeGesture_.get()),
                                       static_cast<const GestureRecognizer*>(tiltGesture_.get())})
        if (r) out.push_back(r);
    return out;
}

// ---- Event hub ----

void Controller::EnterPlaySpaceHandler(PlaySpace*)
{
    if (SingleFinger()) SetAvatarStatus(false);
    currentDoorPuzzleZoomZone = nullptr;
    currentPillarZoomZone = nullptr;
    currentDoorZoomZone = nullptr;
}

void Controller::BackButtonClickedHandler()
{
    if (singleTouchState == State::ZOOMED_IN_ON_DOOR_OBJECT && !isZoomingOut)
        StartCameraAnimation(GoingAwayFromInteractableAnimation(puzzleZoomOutTimeAdjusted));
}

void Controller::SetAvatarStatus(bool onFloor)
{
    if (PlayerAvatar* avatar = PlayerAvatar::GetInstance()) avatar->SetAvatarColliderStatus(onFloor, pressurePlateZoomDistance);
}

// ---- Per frame ----

void Controller::LateUpdate()
{
    // A walkthrough or the debug menu may change the mode mid-game: the recognisers and timings
    // follow it.
    const Mode mode = Configuration::GetCameraControlMode();
    if (recognizersRegistered_ && mode != registeredMode_) {
        UnregisterRecognizers();
        RegisterRecognizers();
        ApplyModeValues();
    }
    if (!PlaySpace::GetCurrentPlaySpace()) return;
    switch (mode) {
    case Mode::MOBILE_AR: OutOfBoundsWarning(); break;
    case Mode::MOBILE_TOUCH:
    case Mode::WINDOWS_MOUSE_ONLY:
    case Mode::MOBILE_TOUCH_DOORS_ONLY: SingleTouchMovement(); break;
    case Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD:
        OutOfBoundsWarning();
        KeyboardMovement();
        break;
    default: break;
    }
}

void Controller::OutOfBoundsWarning()
{
    PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
    Transform* cam = CameraTransform();
    if (current && cam && current->IsInDigitalWorld()) {
        const float d = Horizontal(current->transform().position() - cam->position()).magnitude();
        const float radius = Configuration::RADIUS_WARNING;
        if (d > (radius + outsideWarningPlaneDistance) - outsideWarningPlaneDistance) {
            // A fade distance of 0 switches the warning fully on at the radius.
            const float k = outsideWarningFadeDistance > 0.0f
                                ? Mathf::Clamp01((radius + outsideWarningFadeDistance - d) / outsideWarningFadeDistance)
                                : 0.0f;
            outOfBoundsOverlayEnabled = true;
            outOfBoundsIntensity = 1.0f - k;
            outOfBoundsDistance = std::max(0.0f, radius + outsideWarningPlaneDistance - d);
            outsideBoundsSound = 1.0f - k;
            return;
        }
        outsideBoundsSound = 0.0f;
    }
    outOfBoundsOverlayEnabled = false;
    outOfBoundsIntensity = 0.0f;
}

void Controller::SingleTouchMovement()
{
    PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
    Transform* cam = CameraTransform();
    if (!current || !cam) return;
    switch (singleTouchState) {
    case State::ZOOMED_IN_ON_DOOR_OBJECT:
        if (!isZoomingOut) {
            if (current->GetAllDoorPuzzlesSolved())
                StartCameraAnimation(GoingAwayFromInteractableAnimation(pillarZoomOutTimeAdjusted));
            else if (!currentDoorPuzzleZoomZone && !currentPillarZoomZone)
                StartCameraAnimation(GoingAwayFromInteractableAnimation(puzzleZoomOutTimeAdjusted));
        }
        DoorZoneStep();
        return;
    case State::GOING_THROUGH_DOOR: DoorZoneStep(); return;
    case State::NORMAL: break;
    }
    PillarZoomZone* pillar = currentPillarZoomZone.get();
    globalCenterOfRotation_ = pillar ? pillar->transform().position() : current->transform().position();
    const Vector3 lookTarget =
        pillar ? pillar->GetCenterOfSolutionPosition() : SetClampedHeightInPos(globalCenterOfRotation_, cam->localPosition().y);
    if (isPinching) {
        PinchZoom(*cam, lookTarget);
        return;
    }
    OrbitStep(*cam, lookTarget);
    DoorZoneStep();
}

void Controller::OrbitStep(Transform& cam, Vector3 lookTarget)
{
    // A camera put somewhere from outside (a portal's re-basing, a test's pose) is taken up at
    // its height instead of being pulled back to the old one.
    if (hasWrittenHeight_ && std::fabs(cam.localPosition().y - writtenHeight_) > 1e-4f)
        currentCamHeight = currentCamHeightSmooth = cam.localPosition().y;
    currentCamAngle = angleSpeed * longPressDeltaMovement.x;
    currentCamHeight = Mathf::Clamp(currentCamHeight - heightSpeed * longPressDeltaMovement.y, minCamHeight, maxCamHeight);
    const float t = moveSpeed * Time::deltaTime;
    currentCamAngleSmooth = Mathf::SmoothStep(currentCamAngleSmooth, currentCamAngle, t);
    currentCamHeightSmooth = Mathf::SmoothStep(currentCamHeightSmooth, currentCamHeight, t);
    cam.RotateAround(globalCenterOfRotation_, Vector3::up, currentCamAngleSmooth);
    Vector3 local = cam.localPosition();
    local.y = currentCamHeightSmooth;
    cam.SetLocalPosition(local);
    writtenHeight_ = currentCamHeightSmooth;
    hasWrittenHeight_ = true;
    cam.LookAt(lookTarget, Vector3::up);
    PillarZoomZone* pillar = currentPillarZoomZone.get();
    if (!isZoomingOut && pillar && pillar->GetPuzzleSolved())
        StartCameraAnimation(GoingAwayFromPillarAnimation(pillarZoomOutTimeAdjusted));
}

void Controller::PinchZoom(Transform& cam, Vector3 lookTarget)
{
    const float s = pinchDistance * pinchSensitivity;
    const float c = zoomDistanceOnPinch - s;
    if (fixedMinPinchZoom < c && c < fixedMaxPinchZoom) {
        const Vector3 before = cam.position();
        cam.SetPosition(globalPositionOnPinch + (lookTarget - globalPositionOnPinch).normalized() * s);
        if (Vector3::Distance(cam.position(), globalCenterOfRotation_) < 0.1f) cam.SetPosition(before);
        else if (Vector3::Distance(cam.position(), lookTarget) > 0.05f) cam.LookAt(lookTarget, Vector3::up);
        currentCamHeight = currentCamHeightSmooth = cam.localPosition().y;
        writtenHeight_ = currentCamHeightSmooth;
        hasWrittenHeight_ = true;
    }
    PillarZoomZone* pillar = currentPillarZoomZone.get();
    if (!isZoomingOut && pillar && pillar->GetPuzzleSolved())
        StartCameraAnimation(GoingAwayFromPillarAnimation(pillarZoomOutTimeAdjusted));
}

void Controller::DoorZoneStep()
{
    if (DoorZoomZone* door = currentDoorZoomZone.get()) door->SetColliderEnabled(static_cast<bool>(currentPillarZoomZone));
}

void Controller::KeyboardMovement()
{
    Transform* cam = CameraTransform();
    if (!cam) return;
    const float dt = Time::deltaTime;
    Vector3 angles = cam->localEulerAngles();
    if (angles.x > 270.0f) angles.x -= 360.0f;
    if (angles.y > 270.0f) angles.y -= 360.0f;
    if (resetTilt) {
        angles.x = Mathf::Lerp(angles.x, 0.0f, TiltResetSpeed * dt * 10.0f);
    } else {
        angles.x = Mathf::Clamp(angles.x - amountTilt.y * dt * fps_RotationSpeed * 1000.0f, TiltLimits.x, TiltLimits.y);
        angles.y += amountTilt.x * dt * fps_RotationSpeed * 1000.0f;
        amountTilt = Vector2::zero;
    }
    cam->SetLocalEulerAngles(angles);

    const float forward = Input::GetAxis("Vertical") * keyboardMovementSpeed;
    const float sideways = Input::GetAxis("Horizontal") * keyboardMovementSpeed;
    const float vertical = Input::GetKey(KeyCode::E) ? keyboardMovementSpeed : Input::GetKey(KeyCode::Q) ? -keyboardMovementSpeed : 0.0f;
    const float boost = Input::GetKey(KeyCode::Space) ? 20.0f : 1.0f;
    auto inParent = [cam](Vector3 world) {
        const Transform* parent = cam->parent();
        return parent ? parent->InverseTransformDirection(world) : world;
    };
    const float step = dt * boost;
    Vector3 local = cam->localPosition();
    local += inParent(Horizontal(cam->forward()).normalized()) * (forward * step);
    local += inParent(Horizontal(cam->right()).normalized()) * (sideways * step);
    local += inParent(Vector3::up) * (vertical * step);
    cam->SetLocalPosition(local);
}

// ---- Gestures ----

void Controller::LongPressGesture_StateUpdated(GestureRecognizer* gesture)
{
    if (!myCamera) return;
    const GestureRecognizerState s = gesture->state();
    if (s == GestureRecognizerState::Executing) {
        // A drag that began on a lock's part (a handle pulled down) works the lock, not the camera.
        if (PhysicsObjectInteraction* interaction = physicsObjectInteraction.get())
            if (interaction->GetTouchIsDraggingScalableObject() || interaction->TouchIsOnObject()) return;
        longPressDeltaMovement = {gesture->deltaX / static_cast<float>(Screen::width), gesture->deltaY / static_cast<float>(Screen::height)};
    } else if (s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled || s == GestureRecognizerState::Failed) {
        longPressDeltaMovement = Vector2::zero;
    }
}

void Controller::TiltGesture_StateUpdated(GestureRecognizer* gesture)
{
    if (!myCamera) return;
    const GestureRecognizerState s = gesture->state();
    if (s == GestureRecognizerState::Executing) {
        amountTilt = {gesture->deltaX / static_cast<float>(Screen::width), gesture->deltaY / static_cast<float>(Screen::height)};
        resetTilt = false;
    } else if (s == GestureRecognizerState::Ended || s == GestureRecognizerState::Cancelled) {
        resetTilt = true;
    }
}

void Controller::ScaleGesture_StateUpdated(GestureRecognizer* gesture)
{
    Transform* cam = CameraTransform();
    if (!cam) return;
    auto* scale = static_cast<ScaleGestureRecognizer*>(gesture);
    switch (gesture->state()) {
    case GestureRecognizerState::Began: {
        PillarZoomZone* pillar = currentPillarZoomZone.get();
        if (!pillar || pillar->IsPressurePlate()) break;
        isPinching = true;
        const float solvable = pillar->GetSolvableDistanceFromSolution();
        fixedMaxPinchZoom = std::max(maxPinchZoom, solvable);
        fixedMinPinchZoom = std::min(minPinchZoom, solvable);
        zoomDistanceOnPinch = Vector3::Distance(pillar->GetCenterOfSolutionPosition(), cam->position());
        globalPositionOnPinch = cam->position();
        break;
    }
    case GestureRecognizerState::Executing:
        pinchDistance += scale->scaleMultiplier - 1.0f;
        if (singleTouchState == State::ZOOMED_IN_ON_DOOR_OBJECT && !isZoomingOut &&
            std::fabs(pinchDistance) > GoingAwayFromInteractablePinchAmount * pinchSensitivity)
            StartCameraAnimation(GoingAwayFromInteractableAnimation(puzzleZoomOutTimeAdjusted));
        break;
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled:
    case GestureRecognizerState::Failed:
        pinchDistance = 0.0f;
        isPinching = false;
        break;
    default: break;
    }
}

void Controller::SwipeGesture_StateUpdated(GestureRecognizer* gesture)
{
    if (gesture->state() != GestureRecognizerState::Ended || !sceneObject()) return;
    const auto* swipe = static_cast<const SwipeGestureRecognizer*>(gesture);
    // A downward drag on a lock's part works the lock; it is no way out.
    const PhysicsObjectInteraction* interaction = physicsObjectInteraction.get();
    if (interaction && interaction->TouchIsOnObject()) return;
    if (singleTouchState == State::ZOOMED_IN_ON_DOOR_OBJECT && !isZoomingOut &&
        swipe->endDirection == SwipeGestureRecognizerDirection::Down)
        StartCameraAnimation(GoingAwayFromInteractableAnimation(puzzleZoomOutTimeAdjusted));
}

// ---- Taps ----


DoorZoomZone* Controller::FindDoorZoomZone(bool includeInactive) const
{
    PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
    return current ? current->GetComponentInChildren<DoorZoomZone>(includeInactive) : nullptr;
}

Controller::TapTarget Controller::ChooseTapTarget(const Ray& ray, GestureRecognizer* gesture, DoorPuzzleZoomZone*& doorPuzzleZone,
                                                  PillarZoomZone*& pillarZone, DoorZoomZone*& doorZone)
{
    doorPuzzleZone = nullptr;
    pillarZone = nullptr;
    doorZone = nullptr;
    PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
    Transform* cam = CameraTransform();
    if (current && cam && current->GetAllDoorPuzzlesSolved()) {
        for (const RaycastHit& hit : Physics::RaycastAll(ray, lookAtDoorDistance + 1.0f, Physics::DefaultRaycastLayers)) {
            const Collider* collider = hit.collider.get();
            if (!collider || !collider->GetComponent<Teleporter>()) continue;
            const float z = cam->localPosition().z;
            if ((z < 0.0f && current->CanExitForwards()) || (z > 0.0f && current->CanExitBackwards())) return TapTarget::DOOR_EXIT;
            break;
        }
    }
    if (PhysicsObjectInteraction* interaction = physicsObjectInteraction.get())
        if (gesture && interaction->TapGestureOnObject(gesture)) return TapTarget::PHYSICS_OBJECT;

    // Without the interaction the cast keeps the interaction's own default radius.
    constexpr float kInteractionDefaultRadius = 0.05f;
    const PhysicsObjectInteraction* interaction = physicsObjectInteraction.get();
    const float radius = interaction ? interaction->directSphereCastRadius : kInteractionDefaultRadius;
    const std::vector<RaycastHit> hits =
        Physics::SphereCastAll(ray, radius, maxZoomZoneRaycastDistance, Constants::LAYERMASK_CAMERA_ZOOM_ZONE);
    // One pass per kind, in the order of the hits; the first kind found wins, wherever along the
    // ray it lies.
    if ((doorPuzzleZone = FirstZone<DoorPuzzleZoomZone>(hits, [](const DoorPuzzleZoomZone& z) { return z.IsFacingZoomZone(); })))
        return TapTarget::DOOR_PUZZLE_ZONE;
    if ((pillarZone = FirstZone<PillarZoomZone>(hits))) return TapTarget::PILLAR_ZONE;
    if ((doorZone = FirstZone<DoorZoomZone>(hits))) return TapTarget::DOOR_ZONE;
    return TapTarget::NONE;
}

void Controller::TapGesture_StateUpdated(GestureRecognizer* gesture)
{
    if (gesture->state() != GestureRecognizerState::Ended || singleTouchState == State::GOING_THROUGH_DOOR) return;
    Camera* camera = myCamera.get();
    if (!camera) return;
    const Vector2 p = gesture->FirstTouchPosition();
    const Ray ray = camera->ScreenPointToRay(Vector3(p.x, p.y, 0.0f));
    DoorPuzzleZoomZone* doorPuzzleZone = nullptr;
    PillarZoomZone* pillarZone = nullptr;
    DoorZoomZone* doorZone = nullptr;
    switch (ChooseTapTarget(ray, gesture, doorPuzzleZone, pillarZone, doorZone)) {
    case TapTarget::DOOR_EXIT: StartCameraAnimation(GoingTroughDoorAnimation()); break;
    case TapTarget::DOOR_PUZZLE_ZONE:
        ReEnable(currentDoorPuzzleZoomZone.get());
        ReEnable(currentPillarZoomZone.get());
        currentPillarZoomZone = nullptr;
        currentDoorZoomZone = FindDoorZoomZone(false);
        currentDoorPuzzleZoomZone = doorPuzzleZone;
        doorPuzzleZone->SetColliderEnabled(false);
        goToTargetTransform = doorPuzzleZone->GetZoomToTransform();
        StartCameraAnimation(GoingToInteractableAnimation());
        break;
    case TapTarget::PILLAR_ZONE:
        ReEnable(currentPillarZoomZone.get());
        // A door puzzle left for a pillar is no longer focused.
        ReEnable(currentDoorPuzzleZoomZone.get());
        currentDoorPuzzleZoomZone = nullptr;
        currentPillarZoomZone = pillarZone;
        pillarZone->SetColliderEnabled(false);
        StartCameraAnimation(GoingToInteractableAnimation());
        break;
    case TapTarget::DOOR_ZONE:
        ReEnable(currentDoorZoomZone.get());
        ReEnable(currentPillarZoomZone.get());
        currentPillarZoomZone = nullptr;
        currentDoorZoomZone = doorZone;
        singleTouchState = State::ZOOMED_IN_ON_DOOR_OBJECT;
        StartCameraAnimation(GoingAwayFromInteractableAnimation(pillarZoomOutTimeAdjusted));
        break;
    case TapTarget::PHYSICS_OBJECT:
    case TapTarget::NONE: break;
    }
}

// ---- Camera animations ----

void Controller::StopFirstDoorView()
{
    if (firstDoorView_.IsRunning()) StopRoutine(firstDoorView_);
    firstDoorView_ = {};
}

void Controller::StartCameraAnimation(Routine routine)
{
    isZoomingOut = false;
    if (cameraAnimation_.IsRunning()) StopRoutine(cameraAnimation_);
    // The first door view is not recorded as the running animation, but it must not go on
    // writing the camera beside a new one.
    StopFirstDoorView();
    hasWrittenHeight_ = false;
    cameraAnimation_ = StartRoutine(std::move(routine));
}

Routine Controller::GoingToInteractableAnimation()
{
    Transform* cam = CameraTransform();
    if (!cam) co_return;
    if (SingleFinger()) SetAvatarStatus(false);
    singleTouchState = State::ZOOMED_IN_ON_DOOR_OBJECT;
    const Vector3 startPosition = cam->position();
    const Quaternion startRotation = cam->rotation();
    // A pillar's start distance is drawn once per move: drawn every frame it would shake the
    // camera along its view line and leave it at a random point.
    float pillarDistance = 0.0f;
    if (PillarZoomZone* pillar = currentPillarZoomZone.get()) pillarDistance = pillar->GetRandomNonSolvableDistanceFromSolution();
    auto target = [&](Vector3& position, Quaternion& rotation) {
        if (PillarZoomZone* pillar = currentPillarZoomZone.get()) {
            position = pillar->GetInitialStartPosition(pillarDistance);
            rotation = Quaternion::LookRotation(pillar->GetInitialForwardDirection(), Vector3::up);
        } else if (Transform* goTo = goToTargetTransform.get()) {
            position = goTo->position();
            rotation = Quaternion::LookRotation(goTo->forward(), Vector3::up);
        } else {
            position = startPosition;
            rotation = startRotation;
        }
    };
    Vector3 targetPosition;
    Quaternion targetRotation;
    target(targetPosition, targetRotation);
    const float duration = MoveDuration(Vector3::Distance(startPosition, targetPosition));
    float timer = 0.0f;
    while (timer < duration) {
        timer += Time::deltaTime;
        const float t = Progress(timer, duration);
        target(targetPosition, targetRotation);
        cam->SetPositionAndRotation(Vector3::Lerp(startPosition, targetPosition, t), Quaternion::Slerp(startRotation, targetRotation, t));
        co_await NextFrame();
        if (!(cam = CameraTransform())) co_return;
    }
    if (PillarZoomZone* pillar = currentPillarZoomZone.get()) {
        currentCamHeight = currentCamHeightSmooth = cam->localPosition().y;
        singleTouchState = State::NORMAL;
        if (pillar->IsPressurePlate() && SingleFinger()) SetAvatarStatus(true);
    } else if (SingleFinger()) {
        IngameUI::SetBackButtonActive(true);
    }
}

Routine Controller::GoingAwayFromInteractableAnimation(float animDuration)
{
    Transform* cam = CameraTransform();
    if (!cam) co_return;
    if (SingleFinger()) {
        SetAvatarStatus(false);
        StartRoutine(DisableBackButton(0.3f));
    }
    isZoomingOut = true;
    ReEnable(currentDoorPuzzleZoomZone.get());
    currentDoorPuzzleZoomZone = nullptr;
    // The pillar is left too: kept, it would stay unclickable and steer the next orbit.
    ReEnable(currentPillarZoomZone.get());
    currentPillarZoomZone = nullptr;
    const Vector3 start = cam->localPosition();
    const Quaternion startRotation = cam->rotation();
    currentCamHeight = currentCamHeightSmooth = start.y;
    PlaySpace* current = PlaySpace::GetCurrentPlaySpace();
    const Vector3 lookAt = SetClampedHeightInPos(current ? current->transform().position() : Vector3::zero, currentCamHeight);
    const Vector3 target(0.0f, currentCamHeightSmooth, start.z < 0.0f ? -lookAtDoorDistance : lookAtDoorDistance);
    const float duration = animDuration * Vector3::Distance(start, target);
    float timer = 0.0f;
    while (timer < duration) {
        timer += Time::deltaTime;
        const float t = Progress(timer, duration);
        const Vector3 toLook = lookAt - cam->position();
        const Quaternion look = toLook.sqrMagnitude() > 1e-8f ? Quaternion::LookRotation(toLook, Vector3::up) : cam->rotation();
        cam->SetRotation(Quaternion::Slerp(startRotation, look, t));
        cam->SetLocalPosition(Vector3::Lerp(start, target, t));
        co_await NextFrame();
        if (!(cam = CameraTransform())) co_return;
    }
    singleTouchState = State::NORMAL;
}

Routine Controller::GoingAwayFromPillarAnimation(float animDuration)
{
    Transform* cam = CameraTransform();
    if (!cam) co_return;
    isPinching = false;
    isZoomingOut = true;
    singleTouchState = State::ZOOMED_IN_ON_DOOR_OBJECT;
    const Vector3 start = cam->localPosition();
    const Vector3 target = start - cam->localRotation() * Vector3::forward * pillarZoomOutDistance;
    PillarZoomZone* pillar = currentPillarZoomZone.get();
    const Vector3 lookAt = pillar ? pillar->GetCenterOfSolutionPosition() : globalCenterOfRotation_;
    float timer = 0.0f;
    while (timer < animDuration) {
        timer += Time::deltaTime;
        const float t = Progress(timer, animDuration);
        cam->SetLocalPosition(Vector3::Lerp(start, target, t));
        cam->LookAt(lookAt, Vector3::up);
        co_await NextFrame();
        if (!(cam = CameraTransform())) co_return;
    }
    currentCamHeight = currentCamHeightSmooth = cam->localPosition().y;
    singleTouchState = State::NORMAL;
}

Routine Controller::GoingTroughDoorAnimation()
{
    Transform* cam = CameraTransform();
    if (!cam) co_return;
    currentCamAngle = currentCamAngleSmooth = 0.0f;
    currentCamHeight = currentCamHeightSmooth = 1.0f;
    singleTouchState = State::GOING_THROUGH_DOOR;
    currentPillarZoomZone = nullptr;
    currentDoorZoomZone = nullptr;
    const Ref<PlaySpace> startPlaySpace = PlaySpace::GetCurrentPlaySpace();
    const Vector3 startLocal = cam->localPosition();
    const Quaternion startLocalRotation = cam->localRotation();
    const float localYaw = cam->localEulerAngles().y;
    Vector3 front, behind, lookAngles;
    if (startLocal.z >= 0.0f) {
        front = {0.0f, 1.0f, lookAtDoorDistance};
        behind = {0.0f, 1.0f, -goThoughDoorDistance};
        lookAngles = {0.0f, 180.0f, 0.0f};
    } else {
        front = {0.0f, 1.0f, -lookAtDoorDistance};
        behind = {0.0f, 1.0f, goThoughDoorDistance};
        lookAngles = {0.0f, std::nearbyint(localYaw / 360.0f) * 360.0f, 0.0f}; // halves to even
    }
    const Quaternion lookRotation = Quaternion::Euler(lookAngles);

    const float phase1 = MoveDuration(Vector3::Distance(startLocal, front));
    float timer = 0.0f;
    while (timer < phase1) {
        timer += Time::deltaTime;
        const float t = Progress(timer, phase1);
        cam->SetLocalRotation(Quaternion::Slerp(startLocalRotation, lookRotation, t));
        cam->SetLocalPosition(Vector3::Lerp(startLocal, front, t));
        co_await NextFrame();
        if (!(cam = CameraTransform())) co_return;
    }

    // The passage moves the camera by increments, on top of what the portal does to it.
    Vector3 previous = cam->localPosition();
    timer = 0.0f;
    while (timer < moveThroughDoorTimeAdjusted) {
        timer += Time::deltaTime;
        const float t = Progress(timer, moveThroughDoorTimeAdjusted);
        Vector3 p;
        if (PlaySpace::GetCurrentPlaySpace() == startPlaySpace.get()) {
            p = Vector3::Lerp(front, behind, t);
        } else {
            const float h = currentCamHeightSmooth;
            p = Vector3::Lerp({0.0f, h, -lookAtDoorDistance}, {0.0f, h, goThoughDoorDistance}, t);
        }
        cam->SetLocalPosition(cam->localPosition() + (p - previous));
        previous = p;
        co_await NextFrame();
        if (!(cam = CameraTransform())) co_return;
    }

    const Quaternion start = cam->rotation();
    Quaternion end = start;
    if (PlaySpace* current = PlaySpace::GetCurrentPlaySpace()) {
        const Vector3 toStart = Horizontal(current->GetStartTransform().position() - cam->position());
        if (toStart.sqrMagnitude() > 1e-8f) end = Quaternion::LookRotation(toStart, Vector3::up);
    }
    const float phase3 = rotateAfterDoorTimeAdjusted * Quaternion::Angle(start, end) / 180.0f;
    timer = 0.0f;
    while (timer < phase3) {
        timer += Time::deltaTime;
        cam->SetRotation(Quaternion::Lerp(start, end, Progress(timer, phase3)));
        co_await NextFrame();
        if (!(cam = CameraTransform())) co_return;
    }
    singleTouchState = State::NORMAL;
}

Routine Controller::DisableBackButton(float delay)
{
    co_await Seconds(delay);
    IngameUI::SetBackButtonActive(false);
}

Routine Controller::SetFirstDoorZoomZone()
{
    DoorZoomZone* found = nullptr;
    while (!(found = PlaySpace::GetCurrentPlaySpace() ? FindDoorZoomZone(true) : nullptr)) co_await NextFrame();
    // A door that appears later (after the logical puzzles of a play space the game resumed in)
    // must not fly the camera while another flight holds it.
    co_await WaitWhile([this] { return cameraAnimation_.IsRunning(); });
    currentDoorZoomZone = found;
    // Flown here rather than through StartCameraAnimation, so it is not the recorded animation;
    // any animation started meanwhile stops it.
    firstDoorView_ = StartRoutine(GoingAwayFromInteractableAnimation(puzzleZoomOutTimeAdjusted));
    co_await firstDoorView_;
}
