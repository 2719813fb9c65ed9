#include "game/player/PhysicsObjectInteraction.h"

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gestures/GestureService.h"
#include "engine/gestures/LongPressGestureRecognizer.h"
#include "engine/physics/Collider.h"
#include "game/core/Configuration.h"
#include "game/physics/PhysicsObject.h"

using namespace engine;
using Mode = Configuration::CAMERA_CONTROL_MODE;

ENGINE_ENUM(PhysicsObjectInteraction::HIT_TYPE, DIRECT, INDIRECT)
ENGINE_FIELDS(PhysicsObjectInteraction, engine::Component, enableDirectTouch, directSphereCastRadius, enableIndirectTouch,
              indirectCenter, indirectSphereCastRadius, maxGrabDistanceAr, maxGrabDistanceTouch, fixHoldDistance,
              hitCheckStepping, maxHitCheckingSteps, maxHoldDistanceBaseAr, maxHoldDistanceBaseTouch, maxScalingDistance,
              raycastMask, throwForce, throwTorque, throwForceMode, tapForce, tapTorque, tapForceMode,
              maxDistanceAmplification, distanceRequiredForMaxAmplification, touchPickUpScreenPosX,
              touchPickUpScreenPosY, maxDropPickUpRadius, minDropPickUpRadius, enableHighlights, enableHighlightsOnAll)
ENGINE_STATE(PhysicsObjectInteraction, hitSomething, hitType, hitPhysicsObject, hitCollider, hitDistance, hitVelocity,
             hitCanBeHeldByPlayer, hitCanBeInteractedWithByPlayer, hitLocalScale, maxGrabDistance,
             touchIsHoldingScalableObject, touchIsDraggingScalableObject, dropPickUpRadius, canHoldObjects,
             indirectTapPoint, raycastHitAmount)

PhysicsObjectInteraction::PhysicsObjectInteraction() = default;
PhysicsObjectInteraction::~PhysicsObjectInteraction() = default;

void PhysicsObjectInteraction::Initialize()
{
    instance = this;
    maxGrabDistance = Configuration::GetCameraControlMode() == Mode::MOBILE_AR ? maxGrabDistanceAr : maxGrabDistanceTouch;
    enableHighlights = enableIndirectTouch;
    if (Configuration::CameraMovementIsSingleFinger()) {
        enableIndirectTouch = false;
        enableHighlights = true;
        enableHighlightsOnAll = true;
    }
    indirectTapPoint = {indirectCenter.x * Screen::width, indirectCenter.y * Screen::height, 0.0f};
    initialized_ = true;
}

bool PhysicsObjectInteraction::TapGestureOnObject(GestureRecognizer*)
{
    // Grabbing joins with the physics object's hold and interaction events.
    return false;
}

void PhysicsObjectInteraction::ForceEndInteraction() {}

void PhysicsObjectInteraction::OnEnable() {}
void PhysicsObjectInteraction::OnDisable() {}
void PhysicsObjectInteraction::LateUpdate() {}

void PhysicsObjectInteraction::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}
