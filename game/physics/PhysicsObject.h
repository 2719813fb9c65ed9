#pragma once
// A scene object the player can touch: picked up, tapped and pushed, or turned as a lock's part.
// Holds its settings, its rigid body and highlight, and the feedback routines puzzles play on it.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Collider;
class Material;
class Rigidbody;
class SceneObject;
} // namespace engine

class PhysicsObject : public engine::Component {
public:
    enum class RotationType : int32_t { KeepLocalRotation = 0, RotateAroundAxis = 1 };

    // ---- Settings, from the scene data ----
    RotationType rotationType = RotationType::KeepLocalRotation;
    engine::Vector3 rotateAroundAxis{0.0f, 1.0f, 0.0f};
    float rotationSpeed = 100.0f; // degrees per second while held
    float boundingSize = 1.0f;    // metres
    float movementSpeed = 5.0f;   // metres per second towards the held target
    float scalingSpeed = 1.0f;
    // Shown while highlighted; its renderer's material carries the highlight colour.
    engine::Ref<engine::SceneObject> highlightObject;
    bool highlightFromStart = false;
    engine::Ref<engine::Rigidbody> myRigidbody;
    bool convertToTriggerWhenSleeping = false;
    bool canBeHeldByPlayer = true;
    bool canBeInteractedWithByPlayer = false;
    bool cannotBeManuallyDropped = false;
    bool canTapToPush = false;
    bool supportIndirectPress = true;
    bool supportScaling = false;
    float scalingMin = 0.05f;
    float scalingMax = 50.0f;
    float throwForceMultiplier = 1.0f;
    float tapForceMultiplier = 1.0f;
    float maxInteractionAngle = 90.0f; // degrees
    bool interactionCheckFlipZ = true;
    int32_t amountFingers = 1;

    // ---- Run-time state ----
    engine::Vector3 targetGlobalPosition{};
    engine::Vector3 targetLocalScale{1.0f, 1.0f, 1.0f};
    engine::Ref<engine::Collider> myCollider;
    bool objectHeldByPlayer = false;
    bool inactive = false; // not touchable
    std::vector<engine::Ref<engine::Collider>> collidersInsideThisTrigger;
    std::vector<engine::Ref<PhysicsObject>> triggersThisObjectIsInside;
    engine::Quaternion rotationOnPickup = engine::Quaternion::identity;
    float rotationAmount = 0.0f;
    engine::Color defaultHighlightColor = engine::Color::clear;

    // The shader property the highlight material's colour lives in.
    static constexpr const char* kHighlightColorProperty = "Color_9712D842";

    // Reads the default highlight colour and finds the rigid body when the data names none.
    void Awake() override;

    // Flashes the highlight to the success colour and fades it out, then sets the two flags.
    // Started by a puzzle on its own component; it ends early, touching nothing, once this
    // object is gone.
    engine::Routine CompletePuzzleInteraction(bool canBeFurtherInteractedWith, bool canBeFurtherTapped);

    // The highlight renderer's own material copy; none without a highlight renderer.
    engine::Material* HighlightMaterial() const;

    bool CanBeHeldByPlayer() const { return canBeHeldByPlayer; }
    void SetCanBeHeldByPlayer(bool value) { canBeHeldByPlayer = value; }
    bool CanBeInteractedWithByPlayer() const { return canBeInteractedWithByPlayer; }
    void SetCanBeInteractedWithByPlayer(bool value) { canBeInteractedWithByPlayer = value; }
    bool CanTapToPush() const { return canTapToPush; }
    void SetCanTapToPush(bool value) { canTapToPush = value; }
    bool CannotBeManuallyDropped() const { return cannotBeManuallyDropped; }
    bool IsInactive() const { return inactive; }
    void SetInactive(bool value) { inactive = value; }
    bool SupportIndirectPress() const { return supportIndirectPress; }
    bool SupportScaling() const { return supportScaling; }
    float GetBoundingSize() const { return boundingSize; }
    float GetThrowForceMultiplier() const { return throwForceMultiplier; }
    float GetTapForceMultiplier() const { return tapForceMultiplier; }
    int32_t GetAmountFingers() const { return amountFingers; }
    engine::Rigidbody* GetRigidbody() const;
};
