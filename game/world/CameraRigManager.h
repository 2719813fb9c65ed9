#pragma once
// The camera rig's placement in the world: puts the rig at a play space's start, keeps the floor
// anchor's pose in the augmented-reality mode, re-bases the rig around the player across a
// forced teleport, and answers the visibility questions the portals ask.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "game/core/CameraControlMode.h"

class PlayerCameraCollider;

class CameraRigManager : public engine::Component {
public:
    using CAMERA_CONTROL_MODE = CameraControlMode;

    engine::Ref<engine::Camera> mainCamera;
    engine::Ref<PlayerCameraCollider> player;
    engine::Vector3 targetPosition{};
    engine::Vector3 currentLookAtPoint{};
    engine::Vector3 preTeleportRelativeTransformPosition{};
    engine::Vector3 preTeleportLookAtPointRelativePosition{};
    engine::Vector3 anchorPos{};
    engine::Quaternion anchorRot = engine::Quaternion::identity; // no turn until an anchor is found
    engine::Ref<engine::Transform> followTransform;
    CAMERA_CONTROL_MODE cameraControlMode = CAMERA_CONTROL_MODE::UNDEFINED;

    static inline engine::Ref<CameraRigManager> cameraRigManagerInstance;

    void Initialize();
    static CameraRigManager* GetInstance() { return cameraRigManagerInstance.get(); }
    engine::Camera* GetMainCamera() const { return mainCamera.get(); }

    void SetPositionAndRotation(engine::Transform& followTransform);
    void SetPositionAndRotation(engine::Transform& followTransform, engine::Vector3 posOffset, engine::Quaternion rotOffset);
    void SetARAnchorPosition(engine::Vector3 anchorPos, engine::Quaternion anchorRot);

    void PlayerPreTeleport();
    void PlayerPostTeleport();
    void CalculateTargetPosition();

    // Every box counts as visible, so portal cameras always render.
    bool IsBoundingBoxInMainCameraViewFrustum(const engine::Bounds& bounds) const;
    bool IsBoundingBoxInAdjustedCameraViewFrustum(const engine::Bounds& bounds) const;

    void PrepareForReset();

    void OnDestroy() override;
};
