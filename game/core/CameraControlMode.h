#pragma once
// The ways the player can steer the camera. The camera rig owns the enumeration by name
// (CameraRigManager::CAMERA_CONTROL_MODE); it stands here so the configuration, which sits
// below the rig, can hold one without knowing the rig.

#include <cstdint>

enum class CameraControlMode : int32_t {
    UNDEFINED = -1,
    MOBILE_AR = 0,
    MOBILE_TOUCH = 1,
    WINDOWS_MOUSE_ONLY = 2,
    WINDOWS_KEYBOARD_AND_MOUSE_OLD = 3,
    MOBILE_TOUCH_DOORS_ONLY = 4,
};
