#include "game/core/Configuration.h"

#include <string>
#include <utility>

#include "engine/audio/AudioService.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"
#include "engine/platform/Application.h"
#include "engine/query/WalkActions.h"
#include "game/core/Constants.h"
#include "game/core/SaveData.h"

using namespace engine;
using Mode = Configuration::CAMERA_CONTROL_MODE;

bool Configuration::IsSingleFinger(CAMERA_CONTROL_MODE mode)
{
    return mode == Mode::MOBILE_TOUCH || mode == Mode::WINDOWS_MOUSE_ONLY || mode == Mode::MOBILE_TOUCH_DOORS_ONLY;
}

void Configuration::Initialize() { InitializeAs(kBuiltEdition); }

void Configuration::EnsureInitialized()
{
    if (!initialized_) Initialize();
}

void Configuration::InitializeForTesting(DEMO_TYPE edition) { InitializeAs(edition); }

// The next getter initialises again, for the built edition; a direct read already sees its values.
void Configuration::Reset()
{
    initialized_ = false;
    SetStartValues(kBuiltEdition);
}
ENGINE_PROCESS_STATE("Configuration", Settings, &Configuration::Reset)

namespace {
// kBuiltEdition is a constant, so it is set before any code of this kind runs.
const bool kStartValues = (Configuration::Reset(), true);

// A walkthrough plays a mode the test flag would not choose ("do config.mode.MOBILE_TOUCH_DOORS_ONLY");
// the player controller follows a changed mode at its next frame.
const bool kModeActions = [] {
    const std::pair<const char*, Mode> modes[] = {
        {"MOBILE_AR", Mode::MOBILE_AR},
        {"MOBILE_TOUCH", Mode::MOBILE_TOUCH},
        {"WINDOWS_MOUSE_ONLY", Mode::WINDOWS_MOUSE_ONLY},
        {"WINDOWS_KEYBOARD_AND_MOUSE_OLD", Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD},
        {"MOBILE_TOUCH_DOORS_ONLY", Mode::MOBILE_TOUCH_DOORS_ONLY},
    };
    for (const auto& [name, mode] : modes)
        WalkActions::Register(std::string("config.mode.") + name, [mode] {
            Configuration::SetCameraControlMode(mode);
            return std::string();
        });
    return true;
}();
} // namespace

void Configuration::InitializeAs(DEMO_TYPE edition)
{
    initialized_ = true;
    Constants::EnsureInitialized();
    SetStartValues(edition);
    // Content that differs by edition (the worlds and their puzzle records) is read from here.
    Content::SetEditionFolder(std::string("editions/") + EditionName(edition));
}

void Configuration::SetStartValues(DEMO_TYPE edition)
{
    demoType = edition;
    RADIUS_SCANNING = 1.2f;
    RADIUS_SCANNING_MIN = 1.0f;
    RADIUS_SCANNING_MAX = 2.0f;
    OFFSET_PILLAR = 0.0f;
    OFFSET_PRESSURE_PLATE = 0.0f;
    OFFSET_WARNING = 1.0f;
    RADIUS_PILLAR = RADIUS_SCANNING + OFFSET_PILLAR;
    RADIUS_PRESSURE_PLATE = RADIUS_SCANNING + OFFSET_PRESSURE_PLATE;
    RADIUS_WARNING = RADIUS_SCANNING + OFFSET_WARNING;
    TELEPORTER_SCALE = Vector3{0.8f, 0.8f, 0.8f};
    PLAYER_SCALE = 1.0f;
    MASTER_VOLUME_LINEAR = 1.0f;
    MASTER_VOLUME_ADJUSTED = 1.0f;
    const Mode mode = ChooseControlMode(edition, Application::isMobilePlatform, Application::testsRunning);
    cameraControlMode = mode;
    cameraMovementIsSingleFinger = IsSingleFinger(mode);
}

Mode Configuration::ChooseControlMode(DEMO_TYPE edition, bool mobilePlatform, bool testsRunning)
{
    if (testsRunning) return Mode::MOBILE_TOUCH;
    if (edition == DEMO_TYPE::PUBLISHER_DOORS_ONLY) return Mode::MOBILE_TOUCH_DOORS_ONLY;
    if (mobilePlatform) return edition == DEMO_TYPE::ORVA_FULL_DEMO ? Mode::MOBILE_AR : Mode::MOBILE_TOUCH;
    return Mode::WINDOWS_MOUSE_ONLY;
}

const char* Configuration::EditionName(DEMO_TYPE edition)
{
    switch (edition) {
    case DEMO_TYPE::ORVA_FULL_DEMO: return "ORVA_FULL_DEMO";
    case DEMO_TYPE::PUBLISHER_FULL_DEMO: return "PUBLISHER_FULL_DEMO";
    case DEMO_TYPE::PUBLISHER_DOORS_ONLY: return "PUBLISHER_DOORS_ONLY";
    }
    return "PUBLISHER_DOORS_ONLY";
}

// The getters initialise on first use, so a reader never sees a half-set holder.
Vector3 Configuration::GetTeleporterScale() { return EnsureInitialized(), TELEPORTER_SCALE; }
float Configuration::GetRadiusScanning() { return EnsureInitialized(), RADIUS_SCANNING; }
float Configuration::GetRadiusScanning_Min() { return EnsureInitialized(), RADIUS_SCANNING_MIN; }
float Configuration::GetRadiusScanning_Max() { return EnsureInitialized(), RADIUS_SCANNING_MAX; }
float Configuration::GetRadiusPillar() { return EnsureInitialized(), RADIUS_PILLAR; }
float Configuration::GetRadiusPressurePlates() { return EnsureInitialized(), RADIUS_PRESSURE_PLATE; }
float Configuration::GetRadiusWarning() { return EnsureInitialized(), RADIUS_WARNING; }
float Configuration::GetPlayerScale() { return EnsureInitialized(), PLAYER_SCALE; }
Mode Configuration::GetCameraControlMode() { return EnsureInitialized(), cameraControlMode; }
float Configuration::GetMasterVolumeLinear() { return EnsureInitialized(), MASTER_VOLUME_LINEAR; }
float Configuration::GetMasterVolumeAdjusted() { return EnsureInitialized(), MASTER_VOLUME_ADJUSTED; }
bool Configuration::CameraMovementIsSingleFinger() { return EnsureInitialized(), cameraMovementIsSingleFinger; }
Configuration::DEMO_TYPE Configuration::GetDemoType() { return EnsureInitialized(), demoType; }

void Configuration::SetRadiusScanning(float newRadius)
{
    EnsureInitialized();
    if (!Constants::ENABLE_DEBUG_FEATURES) return;
    RADIUS_SCANNING = newRadius;
    RADIUS_PILLAR = newRadius + OFFSET_PILLAR;
    RADIUS_PRESSURE_PLATE = newRadius + OFFSET_PRESSURE_PLATE;
    RADIUS_WARNING = newRadius + OFFSET_WARNING;
}

void Configuration::SetTeleporterScale(float newScale)
{
    EnsureInitialized();
    if (!Constants::ENABLE_DEBUG_FEATURES) return;
    TELEPORTER_SCALE = Vector3{newScale, newScale, newScale};
}

void Configuration::SetPlayerScale(float newScale)
{
    EnsureInitialized();
    if (!Constants::ENABLE_DEBUG_FEATURES) return;
    PLAYER_SCALE = newScale;
}

void Configuration::SetMasterVolumeLinear(float newMasterVolume, bool updatePlugins)
{
    EnsureInitialized();
    // Held to 0..1 before squaring: -4 would otherwise be a master volume of 16.
    const float volume = SaveData::InRange("MASTER_VOLUME_LINEAR", newMasterVolume);
    MASTER_VOLUME_LINEAR = volume;
    MASTER_VOLUME_ADJUSTED = volume * volume;
    SaveData::SetFloatValue("MASTER_VOLUME_LINEAR", MASTER_VOLUME_LINEAR);
    if (updatePlugins) {
        AudioService::SetMasterVolume(MASTER_VOLUME_ADJUSTED);
        AudioService::SetPlaylistMasterVolume(MASTER_VOLUME_ADJUSTED);
    }
}

void Configuration::SetCameraControlMode(CAMERA_CONTROL_MODE controlMode)
{
    // A mode set before first use must not be overwritten by the first getter's initialising.
    EnsureInitialized();
    cameraControlMode = controlMode;
    cameraMovementIsSingleFinger = IsSingleFinger(controlMode);
}
