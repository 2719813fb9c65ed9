#pragma once
// The camera rig's hands: finds the physics object a touch aims at, picks it up and carries it
// in front of the camera, drops or throws it, pushes it with a tap, scales it while carried,
// feeds touches to lock parts and highlights what can be touched.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/LayerMask.h"
#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"

namespace engine {
class Camera;
class Collider;
class SceneObject;
class GestureRecognizer;
class LongPressGestureRecognizer;
} // namespace engine

class PhysicsObject;
class PuzzleManagerDoor;
class PlaySpace;

class PhysicsObjectInteraction : public engine::Component {
public:
    enum class HIT_TYPE : int32_t { DIRECT = 1, INDIRECT = 2 };
    static constexpr int MAX_RAYCAST_RESULTS = 20;

    // ---- Settings, from the scene data ----
    bool enableDirectTouch = true;
    float directSphereCastRadius = 0.05f; // metres; the controller's zoom-zone cast uses it too
    bool enableIndirectTouch = true;
    engine::Vector2 indirectCenter{0.0f, 0.0f}; // fractions of the screen
    float indirectSphereCastRadius = 0.5f;
    float maxGrabDistanceAr = 10.0f;
    float maxGrabDistanceTouch = 10.0f;
    bool fixHoldDistance = true;
    float hitCheckStepping = 0.01f;
    float maxHitCheckingSteps = 1000.0f;
    float maxHoldDistanceBaseAr = 5.0f;
    float maxHoldDistanceBaseTouch = 5.0f;
    float maxScalingDistance = 500.0f;
    engine::LayerMask raycastMask = engine::Physics::DefaultRaycastLayers;
    float throwForce = 1000.0f;
    float throwTorque = 1000.0f;
    engine::ForceMode throwForceMode = engine::ForceMode::Impulse;
    float tapForce = 10.0f;
    float tapTorque = 10.0f;
    engine::ForceMode tapForceMode = engine::ForceMode::Impulse;
    float maxDistanceAmplification = 1.5f;
    float distanceRequiredForMaxAmplification = 5.0f;
    float touchPickUpScreenPosX = 0.5f;
    float touchPickUpScreenPosY = 0.2f;
    float maxDropPickUpRadius = 100.0f; // pixels
    float minDropPickUpRadius = 25.0f;
    bool enableHighlights = true;
    bool enableHighlightsOnAll = false;

    // ---- Run-time state ----
    bool hitSomething = false;
    HIT_TYPE hitType = HIT_TYPE::DIRECT;
    engine::GestureRecognizer* hitGesture = nullptr; // recognisers outlive every hit they start
    engine::Ref<PhysicsObject> hitPhysicsObject;
    engine::Bounds hitBounds{};
    engine::Ref<engine::Collider> hitCollider;
    float hitDistance = 0.0f;
    engine::Vector3 hitVelocity{};
    bool hitCanBeHeldByPlayer = false;
    bool hitCanBeInteractedWithByPlayer = false;
    engine::Vector3 hitLocalScale{1.0f, 1.0f, 1.0f};
    float maxGrabDistance = 10.0f;
    bool touchIsHoldingScalableObject = false;
    bool touchIsDraggingScalableObject = false;
    float dropPickUpRadius = 25.0f;
    bool canHoldObjects = true;
    engine::Vector3 indirectTapPoint{};
    int raycastHitAmount = 0;
    std::vector<engine::Ref<PhysicsObject>> latestHighlights;
    // Whether the touch now down has started a hit, which may already have ended (a lock can
    // force its part's end mid-touch); and the frame in which the last such touch lifted.
    bool touchOnObject = false;
    int touchOnObjectEndedFrame = -1;

    static inline engine::Ref<PhysicsObjectInteraction> instance;
    static PhysicsObjectInteraction* GetInstance() { return instance.get(); }

    PhysicsObjectInteraction();
    ~PhysicsObjectInteraction() override;

    // Called once by the camera rig's setup.
    void Initialize();
    // Offered every tap the controller did not use for the door; true when the tap was used.
    bool TapGestureOnObject(engine::GestureRecognizer* gesture);
    // Ends the current hit at once, without a throw.
    void ForceEndInteraction();
    bool GetHitSomething() const { return hitSomething; }
    // True while the touch now down began on an object, and in the frame it lifts: its motion
    // moved that object (a lock's handle, say) and is no gesture of the camera's.
    bool TouchIsOnObject() const;
    bool GetTouchIsDraggingScalableObject() const { return touchIsDraggingScalableObject; }
    engine::GestureRecognizer* GetLongPressGesture() const { return longPressGesture_.get(); }

    // The screen rectangle, pixels, around the main camera's view of a box of the bounds' size
    // placed at `center`.
    static engine::Rect BoundsToScreenRect(engine::Vector3 center, const engine::Bounds& bounds);

    // The distance a carried object of this size targets before the fit test, metres (the mode
    // picks the base). Never nearer than the camera's near plane plus half the object.
    float HoldDistance(float boundingSize, float nearClip) const;
    // The step the fit test pulls a carried object back by, for a target at distance d.
    float HitCheckStep(float d) const;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    friend struct PhysicsObjectInteractionProbe;
    void LongPressStateUpdated(engine::GestureRecognizer* gesture);
    bool GestureBegan(engine::GestureRecognizer* gesture);
    bool CastAndAttempt(engine::Vector3 screenPoint, float radius, HIT_TYPE type, engine::GestureRecognizer* gesture);
    bool AttemptStartPhysicsObjectHit(const engine::RaycastHit& hit, engine::GestureRecognizer* gesture, HIT_TYPE type,
                                      int amountFingers);
    void GestureExecuting(engine::Vector2 screenPosition, engine::GestureRecognizer* gesture);
    void GestureEnded(engine::GestureRecognizer* gesture);
    // Pulls a carried object back from distance d towards the camera in steps until a box of
    // its half size (at each distance) fits clear of everything but the object itself; never
    // nearer than `floor`. Returns the distance it fits at.
    float FitCarriedObject(const PhysicsObject& object, engine::Vector3 origin, engine::Vector3 direction, float d,
                           float floor, const std::function<float(float)>& halfSizeAt) const;
    void EndHit(engine::GestureRecognizer* gesture, bool forced);
    bool TouchWithinRangeOfCurrentHitPhysicsObject(engine::GestureRecognizer* gesture);
    void SetDropPickUpRadius();
    int SortedSphereCast(engine::Vector3 screenPoint, float radius, int32_t mask);
    void UpdateHighlights();
    void HighlightObject(PhysicsObject& object);
    void SwitchOffAllHighlights();
    bool IsLongPress(const engine::GestureRecognizer* gesture) const;
    engine::Camera* MainCamera();

    void PlayerEnterPlaySpaceHandler(PlaySpace* playSpace);
    void DoorPuzzleBecameVisibleHandler(PuzzleManagerDoor* manager);
    void DoorTeleporterBecameVisibleHandler();
    void LeavingCurrentWorldHandler();

    std::shared_ptr<engine::GestureRecognizer> longPressGesture_;
    std::array<engine::RaycastHit, MAX_RAYCAST_RESULTS> raycastHitBuffer_{};
    engine::Ref<engine::Camera> mainCamera_;
    bool initialized_ = false;
    bool subscribed_ = false;
};
