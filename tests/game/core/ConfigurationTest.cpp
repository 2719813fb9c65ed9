#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/data/LayerMask.h"
#include "engine/data/ProjectSettings.h"
#include "engine/platform/Application.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/core/SaveData.h"

namespace {

using Edition = Configuration::DEMO_TYPE;
using Mode = Configuration::CAMERA_CONTROL_MODE;

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        engine::KeyValueStore::Close(); // in memory: nothing of these tests reaches a disk
        engine::KeyValueStore::DeleteAll();
        SaveData::Reset();
        Constants::ENABLE_DEBUG_FEATURES = true;
        engine::Application::testsRunning = false;
        engine::Application::SetPlatformProfile(engine::Application::PlatformProfile::Desktop);
        engine::AudioService::SetMasterVolume(1.0f);
        engine::AudioService::SetPlaylistMasterVolume(1.0f);
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
    }
};

TEST_F(ConfigurationTest, StartsWithTheInitialValuesAndRadiiDerivedFromTheOffsets)
{
    Configuration::SetRadiusScanning(1.9f);
    Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
    EXPECT_EQ(Configuration::GetDemoType(), Edition::PUBLISHER_DOORS_ONLY);
    EXPECT_FLOAT_EQ(Configuration::GetRadiusScanning(), 1.2f);
    EXPECT_FLOAT_EQ(Configuration::GetRadiusScanning_Min(), 1.0f);
    EXPECT_FLOAT_EQ(Configuration::GetRadiusScanning_Max(), 2.0f);
    EXPECT_FLOAT_EQ(Configuration::GetRadiusPillar(), 1.2f);
    EXPECT_FLOAT_EQ(Configuration::GetRadiusPressurePlates(), 1.2f);
    EXPECT_FLOAT_EQ(Configuration::GetRadiusWarning(), 2.2f);
    EXPECT_EQ(Configuration::GetTeleporterScale(), (engine::Vector3{0.8f, 0.8f, 0.8f}));
    EXPECT_FLOAT_EQ(Configuration::GetPlayerScale(), 1.0f);
    EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeAdjusted(), 1.0f);
    EXPECT_EQ(Configuration::GetCameraControlMode(), Mode::MOBILE_TOUCH_DOORS_ONLY);
    EXPECT_TRUE(Configuration::CameraMovementIsSingleFinger());
}

TEST_F(ConfigurationTest, TheScanningRadiusCarriesThePillarPlateAndWarningRadii)
{
    struct Case {
        float radius, pillar, plate, warning;
    };
    for (const Case c : {Case{1.5f, 1.5f, 1.5f, 2.5f}, Case{2.0f, 2.0f, 2.0f, 3.0f}, Case{1.0f, 1.0f, 1.0f, 2.0f}}) {
        Configuration::SetRadiusScanning(c.radius);
        EXPECT_FLOAT_EQ(Configuration::GetRadiusScanning(), c.radius);
        EXPECT_FLOAT_EQ(Configuration::GetRadiusPillar(), c.pillar) << c.radius;
        EXPECT_FLOAT_EQ(Configuration::GetRadiusPressurePlates(), c.plate) << c.radius;
        EXPECT_FLOAT_EQ(Configuration::GetRadiusWarning(), c.warning) << c.radius;
    }
}

TEST_F(ConfigurationTest, DebugSettersNeedTheDebugSwitchWhileVolumeAndModeDoNot)
{
    for (const bool debug : {true, false}) {
        Reset();
        Constants::ENABLE_DEBUG_FEATURES = debug;
        Configuration::SetRadiusScanning(1.7f);
        Configuration::SetTeleporterScale(0.5f);
        Configuration::SetPlayerScale(2.0f);
        Configuration::SetMasterVolumeLinear(0.6f, false);
        Configuration::SetCameraControlMode(Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD);

        EXPECT_FLOAT_EQ(Configuration::GetRadiusScanning(), debug ? 1.7f : 1.2f);
        EXPECT_FLOAT_EQ(Configuration::GetRadiusWarning(), debug ? 2.7f : 2.2f);
        EXPECT_EQ(Configuration::GetTeleporterScale(), debug ? engine::Vector3(0.5f, 0.5f, 0.5f) : engine::Vector3(0.8f, 0.8f, 0.8f));
        EXPECT_FLOAT_EQ(Configuration::GetPlayerScale(), debug ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeLinear(), 0.6f) << debug;
        EXPECT_EQ(Configuration::GetCameraControlMode(), Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD) << debug;
    }
}

TEST_F(ConfigurationTest, TheMasterVolumeIsStoredLinearAndHandedOnSquaredOnlyWithPlugins)
{
    for (const bool plugins : {false, true}) {
        Reset();
        engine::AudioService::SetMasterVolume(0.9f);
        engine::AudioService::SetPlaylistMasterVolume(0.9f);
        Configuration::SetMasterVolumeLinear(0.5f, plugins);
        EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeLinear(), 0.5f);
        EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeAdjusted(), 0.25f);
        float stored = 0.0f;
        EXPECT_TRUE(engine::KeyValueStore::TryGetFloat("MASTER_VOLUME_LINEAR", stored));
        EXPECT_FLOAT_EQ(stored, 0.5f);
        EXPECT_FLOAT_EQ(engine::AudioService::masterVolume(), plugins ? 0.25f : 0.9f) << plugins;
        EXPECT_FLOAT_EQ(engine::AudioService::playlistMasterVolume(), plugins ? 0.25f : 0.9f) << plugins;
    }
}

TEST_F(ConfigurationTest, TheMasterVolumeIsHeldToZeroToOneBeforeItIsSquared)
{
    struct Case {
        float given, linear;
    };
    for (const Case c : {Case{-4.0f, 0.0f}, Case{100.0f, 1.0f}, Case{NAN, 1.0f}, Case{-INFINITY, 0.0f}, Case{0.3f, 0.3f}}) {
        SCOPED_TRACE(c.given);
        Reset();
        Configuration::SetMasterVolumeLinear(0.5f, true);
        Configuration::SetMasterVolumeLinear(c.given, true);
        EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeLinear(), c.linear);
        EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeAdjusted(), c.linear * c.linear);
        EXPECT_FLOAT_EQ(engine::AudioService::masterVolume(), c.linear * c.linear);
        EXPECT_FLOAT_EQ(engine::AudioService::playlistMasterVolume(), c.linear * c.linear);
        float stored = -1.0f;
        EXPECT_TRUE(engine::KeyValueStore::TryGetFloat("MASTER_VOLUME_LINEAR", stored));
        EXPECT_FLOAT_EQ(stored, c.linear);
    }
}

TEST_F(ConfigurationTest, TheControlModeFollowsWalkthroughEditionAndPlatform)
{
    struct Case {
        Edition edition;
        bool mobile, tests;
        Mode mode;
    };
    const Case cases[] = {
        {Edition::PUBLISHER_FULL_DEMO, false, true, Mode::MOBILE_TOUCH},
        {Edition::PUBLISHER_DOORS_ONLY, false, true, Mode::MOBILE_TOUCH},
        {Edition::PUBLISHER_DOORS_ONLY, false, false, Mode::MOBILE_TOUCH_DOORS_ONLY},
        {Edition::PUBLISHER_DOORS_ONLY, true, false, Mode::MOBILE_TOUCH_DOORS_ONLY},
        {Edition::ORVA_FULL_DEMO, true, false, Mode::MOBILE_AR},
        {Edition::PUBLISHER_FULL_DEMO, true, false, Mode::MOBILE_TOUCH},
        {Edition::ORVA_FULL_DEMO, false, false, Mode::WINDOWS_MOUSE_ONLY},
        {Edition::PUBLISHER_FULL_DEMO, false, false, Mode::WINDOWS_MOUSE_ONLY},
    };
    for (const Case& c : cases) {
        engine::Application::testsRunning = c.tests;
        engine::Application::SetPlatformProfile(c.mobile ? engine::Application::PlatformProfile::Mobile
                                                         : engine::Application::PlatformProfile::Desktop);
        Configuration::InitializeForTesting(c.edition);
        EXPECT_EQ(Configuration::GetCameraControlMode(), c.mode)
            << Configuration::EditionName(c.edition) << " mobile " << c.mobile << " tests " << c.tests;
    }
}

TEST_F(ConfigurationTest, SingleFingerMovementBelongsToTheTouchAndMouseOnlyModes)
{
    const std::pair<Mode, bool> cases[] = {
        {Mode::UNDEFINED, false},          {Mode::MOBILE_AR, false},
        {Mode::MOBILE_TOUCH, true},        {Mode::WINDOWS_MOUSE_ONLY, true},
        {Mode::WINDOWS_KEYBOARD_AND_MOUSE_OLD, false}, {Mode::MOBILE_TOUCH_DOORS_ONLY, true},
    };
    for (const auto& [mode, single] : cases) {
        Configuration::SetCameraControlMode(mode);
        EXPECT_EQ(Configuration::CameraMovementIsSingleFinger(), single) << static_cast<int>(mode);
        EXPECT_EQ(Configuration::cameraMovementIsSingleFinger, single);
    }
}

// A process reset leaves the settings to the next read; a mode set before that read (a rig made
// right after a reset) must survive the initialising the read does.
TEST_F(ConfigurationTest, AModeSetBeforeTheFirstReadIsKept)
{
    Configuration::Reset();
    Configuration::SetCameraControlMode(Mode::MOBILE_AR);
    EXPECT_EQ(Configuration::GetCameraControlMode(), Mode::MOBILE_AR);
    EXPECT_FALSE(Configuration::CameraMovementIsSingleFinger());
}

// Code that reads a field directly (many components do) must see the edition's values before
// any getter ran, and the zoom-zone mask of whatever layer table is loaded at that moment.
TEST_F(ConfigurationTest, DirectReadsAreRightBeforeAnyGetter)
{
    // What a run before this one may have left.
    Configuration::SetCameraControlMode(Mode::MOBILE_AR);
    Configuration::SetRadiusScanning(1.9f);
    Configuration::Reset();
    EXPECT_EQ(Configuration::cameraControlMode, Configuration::ChooseControlMode(Configuration::kBuiltEdition, false, false));
    EXPECT_NE(Configuration::cameraControlMode, Mode::UNDEFINED);
    EXPECT_EQ(Configuration::demoType, Configuration::kBuiltEdition);
    EXPECT_FLOAT_EQ(Configuration::RADIUS_PILLAR, 1.2f);
    EXPECT_FLOAT_EQ(Configuration::RADIUS_WARNING, 2.2f);

    engine::ProjectSettings::ResetToDefaults();
    Constants::Reset();
    EXPECT_EQ(Constants::LAYERMASK_CAMERA_ZOOM_ZONE, 0); // the built-in table has no such layer
    ASSERT_TRUE(engine::ProjectSettings::Load(THRESHOLD_SOURCE_CONTENT_DIR "/project.json"));
    EXPECT_EQ(Constants::LAYERMASK_CAMERA_ZOOM_ZONE, 1 << 8); // no getter in between
    EXPECT_FALSE(Constants::MATERIALS_DONT_DISOLVE.empty());
}

TEST(ConstantsTest, TheZoomZoneLayerComesFromTheLayerTableAndTheMaterialListKeepsItsOrder)
{
    Constants::Initialize();
    EXPECT_EQ(Constants::LAYERINDEX_CAMERA_ZOOM_ZONE, 8);
    EXPECT_EQ(Constants::LAYERMASK_CAMERA_ZOOM_ZONE, 1 << 8);

    // Without the layer nothing matches rather than everything.
    engine::ProjectSettings::ResetToDefaults();
    engine::Log::ClearRecord();
    Constants::Initialize();
    EXPECT_EQ(Constants::LAYERINDEX_CAMERA_ZOOM_ZONE, -1);
    EXPECT_EQ(Constants::LAYERMASK_CAMERA_ZOOM_ZONE, 0);
    EXPECT_TRUE(engine::Log::Contains("no layer is named \"Camera Zoom Zone\""));
    ASSERT_TRUE(engine::ProjectSettings::Load(THRESHOLD_SOURCE_CONTENT_DIR "/project.json"));
    Constants::Initialize();
    ASSERT_EQ(Constants::MATERIALS_DONT_DISOLVE.size(), 8u);
    EXPECT_EQ(Constants::MATERIALS_DONT_DISOLVE.front(), "puzzle_fracturedObject");
    EXPECT_EQ(Constants::MATERIALS_DONT_DISOLVE[1], "puzzle_fracturedObject_inside");
    EXPECT_EQ(Constants::MATERIALS_DONT_DISOLVE.back(), "LiberationSans SDF Material");
    EXPECT_TRUE(Constants::ENABLE_DEBUG_FEATURES);
}

} // namespace
