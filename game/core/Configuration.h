#pragma once
// Process-wide settings that almost every part of the game reads: the built edition, the
// play-space radii, the portal and player scales, the master volume and the control mode.
// Every field holds the built edition's value from the start of the process, so a direct read
// is as good as a getter; only the master volume comes from storage (at boot).

#include <cstdint>

#include "engine/math/Vector3.h"
#include "game/core/CameraControlMode.h"

class Configuration {
public:
    enum class DEMO_TYPE : int32_t {
        ORVA_FULL_DEMO = 0,
        PUBLISHER_FULL_DEMO = 1,
        PUBLISHER_DOORS_ONLY = 2,
    };
    using CAMERA_CONTROL_MODE = CameraControlMode;

    // The edition this executable was linked with (one small translation unit per edition).
    static const DEMO_TYPE kBuiltEdition;

    // Set before main to the built edition's values (see kStartValues in the .cpp); the
    // initialisers here are only what a read during static initialisation would see.
    static inline DEMO_TYPE demoType = DEMO_TYPE::PUBLISHER_DOORS_ONLY;
    static inline float RADIUS_SCANNING = 1.2f;
    static inline float RADIUS_SCANNING_MIN = 1.0f;
    static inline float RADIUS_SCANNING_MAX = 2.0f;
    static inline float OFFSET_PILLAR = 0.0f;
    static inline float RADIUS_PILLAR = 1.2f;
    static inline float OFFSET_PRESSURE_PLATE = 0.0f;
    static inline float RADIUS_PRESSURE_PLATE = 1.2f;
    static inline float OFFSET_WARNING = 1.0f;
    static inline float RADIUS_WARNING = 2.2f;
    static inline engine::Vector3 TELEPORTER_SCALE{0.8f, 0.8f, 0.8f};
    static inline float PLAYER_SCALE = 1.0f;
    static inline float MASTER_VOLUME_LINEAR = 1.0f;
    static inline float MASTER_VOLUME_ADJUSTED = 1.0f;
    static inline CAMERA_CONTROL_MODE cameraControlMode = CAMERA_CONTROL_MODE::UNDEFINED;
    static inline bool cameraMovementIsSingleFinger = false;

    // Sets every field to its initial value and chooses the control mode. Runs by itself on
    // first use; the runner calls it before the first scene so edition content is found.
    static void Initialize();
    static void EnsureInitialized();

    // Forgets the settings; the next read initialises them again.
    static void Reset();

    // Tests only: start again as another edition (the shipped executables never call this).
    static void InitializeForTesting(DEMO_TYPE edition);

    static engine::Vector3 GetTeleporterScale();
    static float GetRadiusScanning();
    static float GetRadiusScanning_Min();
    static float GetRadiusScanning_Max();
    static float GetRadiusPillar();
    static float GetRadiusPressurePlates();
    static float GetRadiusWarning();
    static float GetPlayerScale();
    static CAMERA_CONTROL_MODE GetCameraControlMode();
    static float GetMasterVolumeLinear();
    static float GetMasterVolumeAdjusted();
    static bool CameraMovementIsSingleFinger();
    // The modes that steer the camera with one finger (or the mouse standing in for it).
    static bool IsSingleFinger(CAMERA_CONTROL_MODE mode);
    static DEMO_TYPE GetDemoType();

    // Debug setters: nothing happens unless Constants::ENABLE_DEBUG_FEATURES is set.
    static void SetRadiusScanning(float newRadius);
    static void SetTeleporterScale(float newScale);
    static void SetPlayerScale(float newScale);

    // Stores the linear value; the audio service gets the squared one when updatePlugins.
    static void SetMasterVolumeLinear(float newMasterVolume, bool updatePlugins);
    static void SetCameraControlMode(CAMERA_CONTROL_MODE controlMode);

    // The control mode a fresh start picks for this edition, platform and walkthrough state.
    static CAMERA_CONTROL_MODE ChooseControlMode(DEMO_TYPE edition, bool mobilePlatform, bool testsRunning);

    // The folder name of an edition's content under content/editions/.
    static const char* EditionName(DEMO_TYPE edition);

private:
    static void InitializeAs(DEMO_TYPE edition);
    // Every field to its initial value for that edition, the control mode chosen as a fresh
    // start would; touches nothing outside this class.
    static void SetStartValues(DEMO_TYPE edition);
    static inline bool initialized_ = false;
};
