#include "game/player/PlayerAvatar.h"

#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "game/core/Configuration.h"

using namespace engine;

ENGINE_FIELDS(PlayerAvatar, engine::Component, cameraTransform)
ENGINE_STATE(PlayerAvatar, localOrigin, positionOffset, nearAvatarEnabledObject)

void PlayerAvatar::Initialize()
{
    instance = this;
    localOrigin = transform().localPosition();
    positionOffset = localOrigin;
    // The walking modes keep the avatar on the floor all the time; the single-finger modes only
    // while the camera is zoomed into a pressure-plate zone.
    nearAvatarEnabledObject = !Configuration::CameraMovementIsSingleFinger();
}

void PlayerAvatar::SetAvatarColliderStatus(bool nearAvatar, float distanceToObjectCenter)
{
    nearAvatarEnabledObject = nearAvatar;
    positionOffset = {localOrigin.x, localOrigin.y, distanceToObjectCenter};
}

float PlayerAvatar::HeadingYaw(const Quaternion& cameraRotation)
{
    const Vector3 right = cameraRotation * Vector3::right;
    const Vector3 up = cameraRotation * Vector3::up;
    const Vector3 forward = cameraRotation * Vector3::forward;
    // Turning the camera about its right axis until it looks straight down carries its up axis
    // onto the horizontal heading (pointing back along it); this stays defined at any pitch.
    const float toVertical = Vector3::SignedAngle(forward, Vector3::up, right);
    Vector3 heading = Quaternion::AngleAxis(toVertical, right) * up;
    heading.y = 0.0f;
    if (heading.sqrMagnitude() < 1e-12f) return 0.0f; // rolled onto its side: no heading to read
    heading = heading.normalized();
    return Vector3::SignedAngle(Vector3::back, heading, Vector3::up);
}

void PlayerAvatar::AlignTransformToCamera(Transform& target) const
{
    const Transform* camera = cameraTransform.get();
    if (!camera) return;
    const Quaternion heading = Quaternion::AngleAxis(HeadingYaw(camera->rotation()), Vector3::up);
    Vector3 position = camera->position() + heading * positionOffset;
    const Transform* floor = target.parent();
    position.y = (floor ? floor->position().y : 0.0f) + (nearAvatarEnabledObject ? 0.0f : kLiftedHeight);
    target.SetPositionAndRotation(position, heading);
}

void PlayerAvatar::Update() { AlignTransformToCamera(transform()); }

void PlayerAvatar::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}
