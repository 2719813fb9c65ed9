#pragma once
// The player's body for floor triggers: a collider that stands on the floor just in front of the
// camera so pressure plates see the player step on them; lifted out of the way when not needed.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

class PlayerAvatar : public engine::Component {
public:
    // How far above the floor a lifted avatar waits, metres.
    static constexpr float kLiftedHeight = 100.0f;

    engine::Ref<engine::Transform> cameraTransform; // from the scene data
    engine::Vector3 localOrigin{};
    // Offset from the camera in its heading frame (x right, y up, z forward).
    engine::Vector3 positionOffset{};
    bool nearAvatarEnabledObject = false;

    static inline engine::Ref<PlayerAvatar> instance;
    static PlayerAvatar* GetInstance() { return instance.get(); }

    // Called once by the camera rig's setup.
    void Initialize();
    // The controller stands the avatar on the floor (true) at the given distance in front of the
    // camera on reaching a pressure-plate zone, and lifts it (false) when it moves away.
    void SetAvatarColliderStatus(bool nearAvatarEnabledObject, float distanceToObjectCenter);
    // Places `target` upright on the floor (or lifted) in front of the camera, facing its heading.
    void AlignTransformToCamera(engine::Transform& target) const;

    // The camera's heading as a yaw about the world vertical, degrees; defined even when the
    // camera looks straight up or down (then its up axis gives the heading).
    static float HeadingYaw(const engine::Quaternion& cameraRotation);

    void Update() override;
    void OnDestroy() override;
};
