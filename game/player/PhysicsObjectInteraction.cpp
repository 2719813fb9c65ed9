#include "game/player/PhysicsObjectInteraction.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gestures/GestureService.h"
#include "engine/gestures/LongPressGestureRecognizer.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneManager.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/core/Events.h"
#include "game/physics/PhysicsObject.h"
#include "game/player/DoorPuzzleZoomZone.h"
#include "game/puzzles/PuzzleManagerDoor.h"

using namespace engine;
using Mode = Configuration::CAMERA_CONTROL_MODE;

ENGINE_ENUM(PhysicsObjectInteraction::HIT_TYPE, DIRECT, INDIRECT)
ENGINE_FIELDS(PhysicsObjectInteraction, engine::Component, enableDirectTouch, directSphereCastRadius, enableIndirectTouch,
              indirectCenter, indirectSphereCastRadius, maxGrabDistanceAr, maxGrabDistanceTouch, fixHoldDistance,
              hitCheckStepping, maxHitCheckingSteps, maxHoldDistanceBaseAr, maxHoldDistanceBaseTouch, maxScalingDistance,
              raycastMask, throwForce, throwTorque, throwForceMode, tapForce, tapTorque, tapForceMode,
              maxDistanceAmplification, distanceRequiredForMaxAmplification, touchPickUpScreenPosX,
              touchPickUpScreenPosY, maxDropPickUpRadius, minDropPickUpRadius, enableHighlights, enableHighlightsOnAll)
ENGINE_STATE(PhysicsObjectInteraction, touchOnObject, touchOnObjectEndedFrame, hitSomething, hitType, hitPhysicsObject, hitCollider, hitDistance, hitVelocity,
             hitCanBeHeldByPlayer, hitCanBeInteractedWithByPlayer, hitLocalScale, maxGrabDistance,
             touchIsHoldingScalableObject, touchIsDraggingScalableObject, dropPickUpRadius, canHoldObjects,
             indirectTapPoint, raycastHitAmount)

namespace {

constexpr float kDefaultHitCheckStepping = 0.01f;
constexpr float kDefaultMaxHitCheckingSteps = 1000.0f;
// The throw takes the carried object's motion per second; at 60 frames a second this factor
// gives the same throw as the motion of one frame multiplied by that frame's time.
constexpr float kThrowVelocityScale = 1.0f / 3600.0f;

const bool kQueries = [] {
    WalkQueries::Register("interaction.held", [](std::string_view, std::string_view) {
        const PhysicsObjectInteraction* interaction = PhysicsObjectInteraction::GetInstance();
        const PhysicsObject* held = interaction && interaction->hitSomething && interaction->hitCanBeHeldByPlayer
                                        ? interaction->hitPhysicsObject.get()
                                        : nullptr;
        return QueryResult::Of(WalkValue::String(held ? held->sceneObject()->name : "none"));
    });
    // Where the held object is on the screen, as fractions of its width and height.
    const auto heldScreen = [](int axis) {
        return [axis](std::string_view, std::string_view) {
            const PhysicsObjectInteraction* interaction = PhysicsObjectInteraction::GetInstance();
            const PhysicsObject* held = interaction && interaction->hitSomething ? interaction->hitPhysicsObject.get() : nullptr;
            const Camera* camera = Camera::main();
            if (!held || !camera) return QueryResult::Fail("nothing is held");
            const Vector3 p = camera->WorldToScreenPoint(held->transform().position());
            return QueryResult::Of(WalkValue::Number(axis == 0 ? p.x / Screen::width : p.y / Screen::height));
        };
    };
    WalkQueries::Register("interaction.heldScreenX", heldScreen(0));
    WalkQueries::Register("interaction.heldScreenY", heldScreen(1));
    // "physics.speed <object path>" and "physics.cameraDistance <object path>" (level, metres):
    // how a physics object moves, for walkthroughs that push or throw one.
    const auto ofObject = [](auto read) {
        return [read](std::string_view, std::string_view path) {
            SceneObject* o = Find(path);
            const PhysicsObject* object = o ? o->GetComponent<PhysicsObject>() : nullptr;
            if (!object) return QueryResult::Fail("no physics object at \"" + std::string(path) + "\"");
            return QueryResult::Of(WalkValue::Number(read(*object)));
        };
    };
    WalkQueries::Register("physics.speed", ofObject([](const PhysicsObject& o) {
        const Rigidbody* body = o.GetRigidbody();
        return body ? body->velocity().magnitude() : 0.0f;
    }), true);
    WalkQueries::Register("physics.cameraDistance", ofObject([](const PhysicsObject& o) {
        const Camera* camera = Camera::main();
        Vector3 d = o.transform().position() - (camera ? camera->transform().position() : Vector3::zero);
        d.y = 0.0f;
        return d.magnitude();
    }), true);
    return true;
}();

PhysicsObject* PhysicsObjectOf(const Collider* c)
{
    return c ? c->sceneObject()->GetComponentInParent<PhysicsObject>(true) : nullptr;
}

bool BelongsTo(const Collider* c, const PhysicsObject& object)
{
    return c && c->transform().IsChildOf(&object.transform());
}

bool SingleFinger() { return Configuration::CameraMovementIsSingleFinger(); }

} // namespace

PhysicsObjectInteraction::PhysicsObjectInteraction() = default;
PhysicsObjectInteraction::~PhysicsObjectInteraction()
{
    if (longPressGesture_) GestureService::RemoveRecognizer(longPressGesture_.get());
}

// ---- lifecycle ---------------------------------------------------------------------------

void PhysicsObjectInteraction::Initialize()
{
    instance = this;
    maxGrabDistance = Configuration::GetCameraControlMode() == Mode::MOBILE_AR ? maxGrabDistanceAr : maxGrabDistanceTouch;
    enableHighlights = enableIndirectTouch;
    if (SingleFinger()) {
        enableIndirectTouch = false;
        enableHighlights = true;
        enableHighlightsOnAll = true;
    }
    indirectTapPoint = {indirectCenter.x * Screen::width, indirectCenter.y * Screen::height, 0.0f};
    // A step of zero or less never ends the fit loop, and no step count at all has no step.
    if (!(hitCheckStepping > 0.0f)) {
        Log::Warning("PhysicsObjectInteraction on \"", sceneObject()->name, "\": hitCheckStepping ", hitCheckStepping,
                     " must be above 0; ", kDefaultHitCheckStepping, " is used");
        hitCheckStepping = kDefaultHitCheckStepping;
    }
    if (!(maxHitCheckingSteps >= 1.0f)) {
        Log::Warning("PhysicsObjectInteraction on \"", sceneObject()->name, "\": maxHitCheckingSteps ",
                     maxHitCheckingSteps, " must be at least 1; ", kDefaultMaxHitCheckingSteps, " is used");
        maxHitCheckingSteps = kDefaultMaxHitCheckingSteps;
    }
    if (!subscribed_) {
        if (Events* events = Events::GetInstance()) {
            events->playerEnterPlaySpace.Add(this, &PhysicsObjectInteraction::PlayerEnterPlaySpaceHandler);
            events->doorPuzzleBecameVisible.Add(this, &PhysicsObjectInteraction::DoorPuzzleBecameVisibleHandler);
            events->doorTeleporterBecameVisible.Add(this, &PhysicsObjectInteraction::DoorTeleporterBecameVisibleHandler);
            events->leavingCurrentWorld.Add(this, &PhysicsObjectInteraction::LeavingCurrentWorldHandler);
            subscribed_ = true;
        }
    }
    initialized_ = true;
}

void PhysicsObjectInteraction::OnEnable()
{
    if (!longPressGesture_) {
        auto press = std::make_shared<LongPressGestureRecognizer>();
        press->minimumNumberOfTouches = 1;
        press->maximumNumberOfTouches = 2;
        press->minimumDurationSeconds = 0.0f; // begins on touch-down
        press->allowSimultaneousExecutionWithAllGestures = true;
        press->stateUpdated.Add(this, &PhysicsObjectInteraction::LongPressStateUpdated);
        longPressGesture_ = std::move(press);
    }
    GestureService::AddRecognizer(longPressGesture_);
}

void PhysicsObjectInteraction::OnDisable()
{
    if (longPressGesture_) GestureService::RemoveRecognizer(longPressGesture_.get());
}

void PhysicsObjectInteraction::OnDestroy()
{
    if (subscribed_) {
        if (Events* events = Events::GetInstance()) {
            events->playerEnterPlaySpace.Remove(this, &PhysicsObjectInteraction::PlayerEnterPlaySpaceHandler);
            events->doorPuzzleBecameVisible.Remove(this, &PhysicsObjectInteraction::DoorPuzzleBecameVisibleHandler);
            events->doorTeleporterBecameVisible.Remove(this, &PhysicsObjectInteraction::DoorTeleporterBecameVisibleHandler);
            events->leavingCurrentWorld.Remove(this, &PhysicsObjectInteraction::LeavingCurrentWorldHandler);
        }
        subscribed_ = false;
    }
    if (instance.get() == this) instance = nullptr;
}

// ---- touches -------------------------------------------------------------------------------

bool PhysicsObjectInteraction::IsLongPress(const GestureRecognizer* gesture) const
{
    return gesture && gesture == longPressGesture_.get();
}

void PhysicsObjectInteraction::LongPressStateUpdated(GestureRecognizer* gesture)
{
    const bool ours = (hitSomething && hitGesture == gesture) || touchIsDraggingScalableObject;
    switch (gesture->state()) {
    case GestureRecognizerState::Began:
        if (!hitSomething) GestureBegan(gesture);
        else if (touchIsHoldingScalableObject && TouchWithinRangeOfCurrentHitPhysicsObject(gesture))
            touchIsDraggingScalableObject = true;
        break;
    case GestureRecognizerState::Executing:
        if (ours) GestureExecuting(gesture->FirstTouchPosition(), gesture);
        break;
    case GestureRecognizerState::Ended:
    case GestureRecognizerState::Cancelled: // a touch taken away ends its hit as a lift does
        if (ours) GestureEnded(gesture);
        if (touchOnObject) touchOnObjectEndedFrame = Time::frameCount;
        touchOnObject = false;
        break;
    default: break;
    }
}

bool PhysicsObjectInteraction::TapGestureOnObject(GestureRecognizer* gesture)
{
    if (!gesture) return false;
    // The touch-down already carried this touch to an object it could not hold (a lock's part)
    // and its lift ended that: the tap is the same touch. A hit of its own would linger, and the
    // next touch-down would find the interaction busy.
    if (!hitSomething && TouchIsOnObject()) return true;
    if (!hitSomething) return GestureBegan(gesture);
    const PhysicsObject* object = hitPhysicsObject.get();
    if (object && object->CannotBeManuallyDropped()) return false;
    if (!TouchWithinRangeOfCurrentHitPhysicsObject(gesture)) return false;
    GestureEnded(gesture);
    return true;
}

int PhysicsObjectInteraction::SortedSphereCast(Vector3 screenPoint, float radius, int32_t mask)
{
    raycastHitAmount = 0;
    const Camera* camera = MainCamera();
    if (!camera) return 0;
    const Ray ray = camera->ScreenPointToRay(screenPoint);
    raycastHitAmount = Physics::SphereCastNonAlloc(ray, radius, std::span(raycastHitBuffer_), maxGrabDistance, mask);
    std::sort(raycastHitBuffer_.begin(), raycastHitBuffer_.begin() + raycastHitAmount,
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return raycastHitAmount;
}

bool PhysicsObjectInteraction::CastAndAttempt(Vector3 screenPoint, float radius, HIT_TYPE type, GestureRecognizer* gesture)
{
    const int count = SortedSphereCast(screenPoint, radius, raycastMask);
    for (int i = 0; i < count; ++i) {
        const RaycastHit& hit = raycastHitBuffer_[static_cast<size_t>(i)];
        const Collider* c = hit.collider.get();
        if (!c) continue;
        // A door puzzle in front of the camera shields what lies behind it.
        if (c->sceneObject()->layer == Constants::LAYERINDEX_CAMERA_ZOOM_ZONE)
            if (const auto* zone = c->GetComponent<DoorPuzzleZoomZone>(); zone && zone->IsFacingZoomZone()) return false;
        if (AttemptStartPhysicsObjectHit(hit, gesture, type, gesture->trackedTouchCount())) return true;
    }
    return false;
}

bool PhysicsObjectInteraction::GestureBegan(GestureRecognizer* gesture)
{
    if (enableDirectTouch) {
        const Vector2 touch = gesture->FirstTouchPosition();
        if (CastAndAttempt({touch.x, touch.y, 0.0f}, directSphereCastRadius, HIT_TYPE::DIRECT, gesture)) return true;
    }
    if (enableIndirectTouch && CastAndAttempt(indirectTapPoint, indirectSphereCastRadius, HIT_TYPE::INDIRECT, gesture))
        return true;
    return false;
}

bool PhysicsObjectInteraction::AttemptStartPhysicsObjectHit(const RaycastHit& hit, GestureRecognizer* gesture,
                                                            HIT_TYPE type, int amountFingers)
{
    Collider* collider = hit.collider.get();
    PhysicsObject* object = PhysicsObjectOf(collider);
    if (!object || object->IsInactive()) return false;
    const bool longPress = IsLongPress(gesture);
    // The single-finger modes pick objects up by a tap, never by the touch-down.
    if (SingleFinger() && longPress && object->CanBeHeldByPlayer()) return false;
    if (!object->IsFacingObject()) return false;
    if (object->CanBeHeldByPlayer() && !canHoldObjects) return false;
    if (!object->CanBeHeldByPlayer() && !object->CanBeInteractedWithByPlayer() && (longPress || !object->CanTapToPush()))
        return false;
    if (type == HIT_TYPE::INDIRECT && !object->SupportIndirectPress()) return false;
    if (amountFingers < object->GetAmountFingers()) return false;

    const Camera* camera = MainCamera();
    const Vector3 cameraPosition = camera ? camera->transform().position() : Vector3::zero;
    if (object->CanTapToPush() && !longPress) {
        Vector3 away = object->transform().position() - cameraPosition;
        away.y = 0.0f;
        away = away.sqrMagnitude() > 0.0f ? away.normalized() : Vector3::zero;
        const float m = object->GetTapForceMultiplier();
        if (m * tapForce > 0.0f) object->AddForce(away * tapForce * m, tapForceMode);
        if (m * tapTorque > 0.0f) object->AddTorque((Random::rotation() * away) * tapTorque * m, tapForceMode);
        return true;
    }

    if (SingleFinger() && !longPress && object->SupportScaling()) touchIsHoldingScalableObject = true;
    hitGesture = gesture;
    hitPhysicsObject = object;
    hitSomething = true;
    hitType = type;
    hitCollider = collider;
    hitCanBeHeldByPlayer = object->CanBeHeldByPlayer();
    hitCanBeInteractedWithByPlayer = object->CanBeInteractedWithByPlayer();
    hitLocalScale = object->GetTargetLocalScale();
    if (hitCanBeHeldByPlayer) object->SetHeldByPlayer(true);
    if (hitCanBeInteractedWithByPlayer) object->SetInteractedWithByPlayer(gesture);
    // The object's own collider when it has one, else the one that was hit (a child's): read
    // before it is disabled, when its bounds go empty.
    const Collider* own = object->GetComponent<Collider>();
    hitBounds = (own && own->isActiveAndEnabled() ? own : collider)->bounds();
    if (object->SupportScaling()) SetDropPickUpRadius();
    collider->SetEnabled(false);
    hitDistance = Vector3::Distance(cameraPosition, object->transform().position());
    hitVelocity = Vector3::zero;
    if (SingleFinger() && object->CannotBeManuallyDropped()) {
        if (std::find(latestHighlights.begin(), latestHighlights.end(), object) != latestHighlights.end())
            SwitchOffAllHighlights();
    } else {
        HighlightObject(*object);
    }
    object->BeginInteraction(this);
    if (IsLongPress(gesture)) touchOnObject = true; // a tap has lifted already
    return true;
}

bool PhysicsObjectInteraction::TouchIsOnObject() const
{
    return touchOnObject || touchOnObjectEndedFrame == Time::frameCount;
}

// ---- carrying ------------------------------------------------------------------------------

float PhysicsObjectInteraction::HoldDistance(float boundingSize, float nearClip) const
{
    const float base = Configuration::GetCameraControlMode() == Mode::MOBILE_AR ? maxHoldDistanceBaseAr
                                                                                : maxHoldDistanceBaseTouch;
    return std::max(base * boundingSize * boundingSize - boundingSize / 2.0f, nearClip + boundingSize / 2.0f);
}

float PhysicsObjectInteraction::HitCheckStep(float d) const
{
    return d / hitCheckStepping > maxHitCheckingSteps ? d / maxHitCheckingSteps : hitCheckStepping;
}

float PhysicsObjectInteraction::FitCarriedObject(const PhysicsObject& object, Vector3 origin, Vector3 direction, float d,
                                                 float floor, const std::function<float(float)>& halfSizeAt) const
{
    const int32_t mask = raycastMask & ~Constants::LAYERMASK_CAMERA_ZOOM_ZONE;
    const Quaternion orientation = object.transform().rotation();
    const float step = HitCheckStep(d);
    // The count bounds the loop whatever the numbers: the step reaches the floor within it.
    const int maxSteps = static_cast<int>(std::min(maxHitCheckingSteps, 100000.0f)) + 1;
    for (int i = 0; i < maxSteps; ++i) {
        d = std::max(d - step, floor);
        const float h = halfSizeAt(d);
        bool overlaps = false;
        for (const Collider* c : Physics::OverlapBox(origin + direction * d, {h, h, h}, orientation, mask))
            if (!BelongsTo(c, object)) overlaps = true;
        if (!overlaps || d <= floor) break;
    }
    return d;
}

void PhysicsObjectInteraction::GestureExecuting(Vector2 screenPosition, GestureRecognizer* gesture)
{
    PhysicsObject* object = hitPhysicsObject.get();
    const Camera* camera = MainCamera();
    if (!object || !camera) return;
    const Vector3 screenPoint = hitType == HIT_TYPE::INDIRECT ? indirectTapPoint : Vector3{screenPosition.x, screenPosition.y, 0.0f};
    const int32_t mask = raycastMask & ~Constants::LAYERMASK_CAMERA_ZOOM_ZONE;
    const Vector3 origin = camera->transform().position();
    const Vector3 direction = camera->ScreenPointToRay(screenPoint).direction;
    const Vector3 previousTarget = object->GetTargetGlobalPosition();
    const float size = object->GetBoundingSize();
    const bool scaling = object->SupportScaling();
    const float floor = camera->nearClipPlane + size / 2.0f;

    float d = hitDistance;
    if (fixHoldDistance) d = HoldDistance(size, camera->nearClipPlane);
    if (scaling) d = maxScalingDistance;
    // A wall in the way brings the target in front of it; the object itself is no wall.
    for (const RaycastHit& hit : Physics::RaycastAll(origin, direction, d, mask)) {
        if (BelongsTo(hit.collider.get(), *object)) continue;
        d = hit.distance;
        break;
    }
    const float grabbed = hitDistance > 0.0f ? hitDistance : 1.0f;
    const float amplification =
        Mathf::Clamp(d / (grabbed * distanceRequiredForMaxAmplification), 1.0f, maxDistanceAmplification);
    // The half size of the fit box at distance d; a scalable object takes its target scale there.
    auto halfSizeAt = [&](float at) {
        if (!scaling) return size / 2.0f;
        object->SetTargetLocalScale(hitLocalScale * (at / grabbed) * amplification, false);
        return size * object->GetTargetLocalScale().x / 2.0f;
    };
    halfSizeAt(d);
    d = FitCarriedObject(*object, origin, direction, d, floor, halfSizeAt);
    const Vector3 target = origin + direction * d;
    object->SetTargetGlobalPosition(target);
    if (gesture && hitCanBeInteractedWithByPlayer) object->SetInteractedWithByPlayer(gesture);
    const float dt = Time::deltaTime;
    if (dt > 0.0f) hitVelocity = 0.5f * hitVelocity + 0.5f * ((target - previousTarget) / dt) * kThrowVelocityScale;
}

// ---- letting go ----------------------------------------------------------------------------

void PhysicsObjectInteraction::GestureEnded(GestureRecognizer* gesture) { EndHit(gesture, false); }

void PhysicsObjectInteraction::ForceEndInteraction()
{
    if (hitSomething) EndHit(nullptr, true);
}

void PhysicsObjectInteraction::EndHit(GestureRecognizer* gesture, bool forced)
{
    hitSomething = false;
    touchIsHoldingScalableObject = false;
    touchIsDraggingScalableObject = false;
    PhysicsObject* object = hitPhysicsObject.get();
    if (object) {
        if (hitCanBeHeldByPlayer) object->SetHeldByPlayer(false);
        if (hitCanBeInteractedWithByPlayer) object->SetInteractedWithByPlayer(forced ? nullptr : gesture);
    }
    // A collider going away with its object is left alone.
    if (Collider* c = hitCollider.get(); c && !c->isDestroyRequested() && !c->sceneObject()->isDestroyRequested())
        c->SetEnabled(true);
    SwitchOffAllHighlights();
    if (object) {
        object->EndInteraction();
        const float m = object->GetThrowForceMultiplier();
        if (hitCanBeHeldByPlayer && !forced) {
            if (m * throwForce > 0.0f) object->AddForce(hitVelocity * throwForce * m, throwForceMode);
            if (m * throwTorque > 0.0f)
                object->AddTorque((Random::rotation() * hitVelocity) * throwTorque * m, throwForceMode);
        }
    }
    hitPhysicsObject = nullptr;
    hitCollider = nullptr;
    hitGesture = nullptr;
}

bool PhysicsObjectInteraction::TouchWithinRangeOfCurrentHitPhysicsObject(GestureRecognizer* gesture)
{
    const PhysicsObject* object = hitPhysicsObject.get();
    const Camera* camera = MainCamera();
    if (!object || !camera || !gesture) return false;
    const Vector3 projected = camera->WorldToScreenPoint(object->transform().position());
    if (!object->SupportScaling()) SetDropPickUpRadius();
    const Vector2 touch = gesture->FirstTouchPosition();
    return Vector2::Distance(touch, {projected.x, projected.y}) < dropPickUpRadius;
}

void PhysicsObjectInteraction::SetDropPickUpRadius()
{
    const PhysicsObject* object = hitPhysicsObject.get();
    if (!object) return;
    const Rect rect = BoundsToScreenRect(object->transform().position(), hitBounds);
    dropPickUpRadius = Mathf::Clamp(std::min(rect.width, rect.height) / 2.0f, minDropPickUpRadius, maxDropPickUpRadius);
}

Rect PhysicsObjectInteraction::BoundsToScreenRect(Vector3 center, const Bounds& bounds)
{
    const Camera* camera = instance ? instance->MainCamera() : Camera::main();
    if (!camera) return {};
    const Vector3 e = bounds.extents;
    float xMin = Mathf::Infinity, yMin = Mathf::Infinity, xMax = -Mathf::Infinity, yMax = -Mathf::Infinity;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 offset{corner & 1 ? e.x : -e.x, corner & 2 ? e.y : -e.y, corner & 4 ? e.z : -e.z};
        const Vector3 p = camera->WorldToScreenPoint(center + offset);
        xMin = std::min(xMin, p.x);
        yMin = std::min(yMin, p.y);
        xMax = std::max(xMax, p.x);
        yMax = std::max(yMax, p.y);
    }
    return Rect::MinMaxRect(xMin, yMin, xMax, yMax);
}

// ---- every frame ---------------------------------------------------------------------------

void PhysicsObjectInteraction::LateUpdate()
{
    if (!initialized_) return;
    if (hitSomething) {
        const PhysicsObject* object = hitPhysicsObject.get();
        if (!object) {
            ForceEndInteraction(); // gone without a word: nothing is held any more
            return;
        }
        if (SingleFinger()) {
            if (!hitCanBeHeldByPlayer || touchIsDraggingScalableObject) return;
            GestureExecuting({touchPickUpScreenPosX * Screen::width, touchPickUpScreenPosY * Screen::height}, nullptr);
        }
        if (!object->CannotBeManuallyDropped()) return;
    }
    if (enableHighlights) UpdateHighlights();
}

void PhysicsObjectInteraction::UpdateHighlights()
{
    // The new set is found first, so an object that stays under the aim point stays lit without
    // an end and a begin every frame.
    std::vector<Ref<PhysicsObject>> next;
    const int count = SortedSphereCast(indirectTapPoint, indirectSphereCastRadius, raycastMask);
    for (int i = 0; i < count; ++i) {
        PhysicsObject* object = PhysicsObjectOf(raycastHitBuffer_[static_cast<size_t>(i)].collider.get());
        if (!object || object->IsInactive()) continue;
        const bool eligible = (object->CanBeHeldByPlayer() && canHoldObjects) || object->CanBeInteractedWithByPlayer() ||
                              object->CanTapToPush();
        if (!eligible) continue;
        next.emplace_back(object);
        if (!enableHighlightsOnAll) break;
    }
    for (const Ref<PhysicsObject>& old : latestHighlights)
        if (PhysicsObject* o = old.get(); o && std::find(next.begin(), next.end(), old) == next.end())
            o->SetHighlightEnabled(false);
    for (const Ref<PhysicsObject>& now : next)
        if (std::find(latestHighlights.begin(), latestHighlights.end(), now) == latestHighlights.end())
            now->SetHighlightEnabled(true);
    latestHighlights = std::move(next);
}

void PhysicsObjectInteraction::HighlightObject(PhysicsObject& object)
{
    object.SetHighlightEnabled(true);
    latestHighlights.emplace_back(&object);
}

void PhysicsObjectInteraction::SwitchOffAllHighlights()
{
    for (const Ref<PhysicsObject>& o : latestHighlights)
        if (PhysicsObject* object = o.get()) object->SetHighlightEnabled(false);
    latestHighlights.clear();
}

// ---- hub handlers --------------------------------------------------------------------------

void PhysicsObjectInteraction::PlayerEnterPlaySpaceHandler(PlaySpace*) { canHoldObjects = true; }

void PhysicsObjectInteraction::DoorPuzzleBecameVisibleHandler(PuzzleManagerDoor* manager)
{
    if (manager && manager->GetRequiresHoldingObjects()) return;
    DoorTeleporterBecameVisibleHandler();
}

void PhysicsObjectInteraction::DoorTeleporterBecameVisibleHandler()
{
    if (PhysicsObject* object = hitPhysicsObject.get()) object->ForceEndInteraction();
    canHoldObjects = false;
}

void PhysicsObjectInteraction::LeavingCurrentWorldHandler()
{
    if (PhysicsObject* object = hitPhysicsObject.get()) object->ForceEndInteraction();
}

Camera* PhysicsObjectInteraction::MainCamera()
{
    // Looking the camera up walks every camera in the scenes; the rig's stays the main one for
    // as long as it is there, enabled and tagged so.
    Camera* camera = mainCamera_.get();
    if (camera && camera->isActiveAndEnabled() && camera->CompareTag("MainCamera")) return camera;
    camera = Camera::main();
    mainCamera_ = camera;
    return camera;
}
