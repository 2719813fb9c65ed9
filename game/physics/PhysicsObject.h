#pragma once
// A scene object the player can touch: picked up, tapped and pushed, or turned as a lock's part.
// Holds its settings, its rigid body and highlight, the trigger lists plates count with, the
// events puzzles hear, and the dissolve and feedback routines puzzles play on it.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
class Collider;
class GestureRecognizer;
class Material;
class Renderer;
class SceneObject;
class Shader;
class Texture;
} // namespace engine

class PlayerAvatar;
class PhysicsObjectInteraction;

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
    // Avatar and physics-object colliders inside this object's trigger volume now (an entry per
    // enter, so a collider that entered twice counts twice until it leaves twice).
    std::vector<engine::Ref<engine::Collider>> collidersInsideThisTrigger;
    std::vector<engine::Ref<PhysicsObject>> triggersThisObjectIsInside;
    engine::Ref<PhysicsObjectInteraction> physicsObjectInteraction;
    engine::Quaternion rotationOnPickup = engine::Quaternion::identity;
    float rotationAmount = 0.0f;
    engine::Color defaultHighlightColor = engine::Color::clear;
    // Remembered from the last dissolve-in for the dissolve-away. Shaders belong to the shader
    // library, which outlives every scene object.
    engine::Shader* dissolveShader = nullptr;
    engine::Ref<engine::Texture> dissolveTexture;

    // ---- Events ----
    engine::Callbacks<PlayerAvatar*> onPlayerTriggerEnter;
    engine::Callbacks<PlayerAvatar*> onPlayerTriggerExit;
    engine::Callbacks<PhysicsObject*> onObjectTriggerEnter;
    engine::Callbacks<PhysicsObject*> onObjectTriggerExit;
    engine::Callbacks<> onPlayerHighlightBegin;
    engine::Callbacks<> onPlayerHighlightEnd;
    engine::Callbacks<> onPlayerPickUpBegin;
    engine::Callbacks<> onPlayerPickUpEnd;
    // The gesture driving the touch; none for an interaction that was forced to end.
    engine::Callbacks<engine::GestureRecognizer*> onPlayerInteractionBegin;
    engine::Callbacks<engine::GestureRecognizer*> onPlayerInteractionExecute;
    engine::Callbacks<engine::GestureRecognizer*> onPlayerInteractionEnd;
    engine::Callbacks<> onPhysicsObjectDestroy;

    // The shader properties the highlight and dissolve materials carry.
    static constexpr const char* kHighlightColorProperty = "Color_9712D842";
    static constexpr const char* kDissolveTextureProperty = "_dissolveTexture";
    static constexpr const char* kDissolveAmountProperty = "_interactionDissolveAmount";
    static constexpr float kDissolveSeconds = 2.0f;

    PhysicsObject();
    ~PhysicsObject() override;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDestroy() override;

    void SetHeldByPlayer(bool isHeldByPlayer);
    // Raises the interaction event the gesture's state calls for; nothing for a gesture that
    // tracks more than one touch.
    void SetInteractedWithByPlayer(engine::GestureRecognizer* gesture);
    void BeginInteraction(PhysicsObjectInteraction* interaction);
    void EndInteraction();
    bool IsBeingInteractedWithByPlayer() const;
    // Asks the interaction that holds this object to let go at once, without a throw.
    void ForceEndInteraction();
    void SetHighlightEnabled(bool isEnabled);
    void SetTargetGlobalPosition(engine::Vector3 position) { targetGlobalPosition = position; }
    engine::Vector3 GetTargetGlobalPosition() const { return targetGlobalPosition; }
    // Only a target inside the scale bounds is taken; forced, the object takes the scale at once
    // whatever the bounds.
    void SetTargetLocalScale(engine::Vector3 localScale, bool forceOverride);
    engine::Vector3 GetTargetLocalScale() const { return targetLocalScale; }
    void AddForce(engine::Vector3 force, engine::ForceMode mode);
    void AddTorque(engine::Vector3 torque, engine::ForceMode mode);
    bool IsFacingObject() const;
    static engine::Vector3 GetCameraYAngle();
    int GetAmountCollidersInsideTrigger();
    void DestroyPhysicsObject();

    // Resumable routines, started by the caller on its own component. Each holds a Ref to this
    // object and ends, touching nothing, once the object is gone.
    engine::Routine DissolveIn(engine::Shader* shader, engine::Texture* texture);
    engine::Routine DissolveAndDestroyPhysicsObject();
    engine::Routine CompletePuzzleInteraction(bool canBeFurtherInteractedWith, bool canBeFurtherTapped);
    engine::Routine FailedPuzzleInteraction(bool canBeFurtherInteractedWith);
    engine::Routine ResetPuzzleInteraction(bool canBeFurtherInteractedWith);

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

    // ---- For the dissolve routines ----
    // The renderers a dissolve changes: all in this object except the highlight's.
    std::vector<engine::Renderer*> DissolvingRenderers() const;
    // Gives every dissolving renderer a dissolve copy of its materials, remembering the originals.
    void BeginDissolveIn(engine::Shader* shader, engine::Texture* texture);
    void SetDissolveAmount(float amount);
    // Gives the remembered materials back and makes the object touchable again.
    void EndDissolveIn();

private:
    // A contact ending with `other`: whatever the trigger flag is now, since the flag may have
    // changed while the other stood inside. Nothing happens for a collider not in the list.
    void TriggerLeave(engine::Collider& other);

    struct RememberedMaterials {
        engine::Ref<engine::Renderer> renderer;
        std::vector<engine::Ref<engine::Material>> materials;
    };
    std::vector<RememberedMaterials> remembered_;
    std::vector<std::unique_ptr<engine::Material>> dissolveMaterials_;
};
