#pragma once
// The camera's body for trigger volumes: a kinematic rigid body that follows the camera at each
// physics step, so door portals and other triggers see the camera pass through them.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Rigidbody.h"

class PlayerCameraCollider : public engine::Component {
public:
    // Follow by kinematic moves at each physics step, detached from the rig, so triggers see
    // every crossing; otherwise the collider simply rides along as a child of the camera.
    bool usePhysicsStep = true;
    engine::Ref<engine::Transform> transformToFollow;
    engine::Ref<engine::Rigidbody> myRigidbody;
    // Offset from the camera in the camera's frame: the rig's template places the collider
    // under the camera, so its local position at initialisation is that offset.
    engine::Vector3 originalLocalPosition{};

    static inline engine::Ref<PlayerCameraCollider> playerInstance;
    static PlayerCameraCollider* GetInstance() { return playerInstance.get(); }

    // Called by the rig manager with the main camera's transform.
    void Initialize(engine::Transform& transformToFollow);
    // Hands the detached collider to the active scene, so it goes when that scene is unloaded
    // on a reset (the rig it left behind is persistent and would otherwise outlive it).
    void PrepareForReset();

    void FixedUpdate() override;
    void OnDestroy() override;
};
