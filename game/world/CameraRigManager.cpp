#include "game/world/CameraRigManager.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "game/core/Configuration.h"
#include "game/player/PlayerCameraCollider.h"

using namespace engine;
using Mode = CameraRigManager::CAMERA_CONTROL_MODE;

ENGINE_ENUM(CameraRigManager::CAMERA_CONTROL_MODE, UNDEFINED, MOBILE_AR, MOBILE_TOUCH, WINDOWS_MOUSE_ONLY,
            WINDOWS_KEYBOARD_AND_MOUSE_OLD, MOBILE_TOUCH_DOORS_ONLY)
ENGINE_FIELDS(CameraRigManager, engine::Component, mainCamera)
ENGINE_STATE(CameraRigManager, player, targetPosition, currentLookAtPoint, preTeleportRelativeTransformPosition,
             preTeleportLookAtPointRelativePosition, anchorPos, anchorRot, followTransform, cameraControlMode)

namespace {

// The player's right, up and forward axes, each of unit length.
struct Axes {
    Vector3 right, up, forward;

    explicit Axes(const Transform& t)
        : right(t.right().normalized()), up(t.up().normalized()), forward(t.forward().normalized())
    {
    }
    Vector3 ToLocal(Vector3 v) const { return {Vector3::Dot(v, right), Vector3::Dot(v, up), Vector3::Dot(v, forward)}; }
    Vector3 ToWorld(Vector3 v) const { return right * v.x + up * v.y + forward * v.z; }
};

} // namespace

void CameraRigManager::Initialize()
{
    cameraRigManagerInstance = this;
    // Inactive ones count too: the collider is a fixed part of the rig's template, and the
    // portals compare against it whether or not it has been switched on yet.
    player = GetComponentInChildren<PlayerCameraCollider>(true);
    if (PlayerCameraCollider* collider = player.get()) {
        if (Camera* camera = mainCamera.get()) collider->Initialize(camera->transform());
        else Log::Warning("CameraRigManager on \"", name(), "\": mainCamera is not set, so the camera collider follows nothing");
    }
    // A copy: the settings screen may change the mode later, and the rig only sees it when it
    // is initialised again.
    cameraControlMode = Configuration::GetCameraControlMode();
}

void CameraRigManager::SetPositionAndRotation(Transform& target)
{
    SetPositionAndRotation(target, Vector3::zero, Quaternion::identity);
}

void CameraRigManager::SetPositionAndRotation(Transform& target, Vector3 posOffset, Quaternion rotOffset)
{
    if (cameraControlMode == Mode::MOBILE_AR) {
        // The device's tracking owns the rig's pose; only the anchor is turned.
        anchorRot = rotOffset * anchorRot;
        followTransform = &target;
        return;
    }
    transform().SetPositionAndRotation(target.position(), target.rotation());
    if (Camera* camera = mainCamera.get()) {
        Transform& cameraTransform = camera->transform();
        cameraTransform.SetLocalPositionAndRotation(cameraTransform.localPosition() + posOffset,
                                                    rotOffset * cameraTransform.localRotation());
    }
}

void CameraRigManager::SetARAnchorPosition(Vector3 position, Quaternion rotation)
{
    anchorPos = position;
    anchorRot = rotation;
}

void CameraRigManager::PlayerPreTeleport()
{
    PlayerCameraCollider* collider = player.get();
    if (!collider) return;
    const Transform& playerTransform = collider->transform();
    const Axes axes(playerTransform);
    const Vector3 playerPosition = playerTransform.position();
    preTeleportRelativeTransformPosition = axes.ToLocal(playerPosition - transform().position());
    preTeleportLookAtPointRelativePosition = axes.ToLocal(playerPosition - currentLookAtPoint);
}

void CameraRigManager::PlayerPostTeleport()
{
    PlayerCameraCollider* collider = player.get();
    if (!collider) return;
    CalculateTargetPosition();
    const Axes axes(collider->transform());
    transform().SetPosition(targetPosition - axes.ToWorld(preTeleportRelativeTransformPosition));
    currentLookAtPoint = targetPosition - axes.ToWorld(preTeleportLookAtPointRelativePosition);
}

void CameraRigManager::CalculateTargetPosition()
{
    if (PlayerCameraCollider* collider = player.get()) targetPosition = collider->transform().position();
}

bool CameraRigManager::IsBoundingBoxInMainCameraViewFrustum(const Bounds&) const { return true; }

bool CameraRigManager::IsBoundingBoxInAdjustedCameraViewFrustum(const Bounds&) const { return true; }

void CameraRigManager::PrepareForReset()
{
    if (PlayerCameraCollider* collider = player.get()) collider->PrepareForReset();
}

void CameraRigManager::OnDestroy()
{
    if (cameraRigManagerInstance.get() == this) cameraRigManagerInstance = nullptr;
}
