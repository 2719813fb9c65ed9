// One reset puts the whole process back as a fresh start has it, engine and game alike: what one
// walkthrough or test leaves behind must not reach the next.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Time.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/LayerMask.h"
#include "engine/data/ProjectSettings.h"
#include "engine/platform/Application.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/storage/Paths.h"
#include "game/core/Configuration.h"
#include "game/core/Constants.h"
#include "game/core/GameConfigurationWorld.h"
#include "game/core/SaveData.h"
#include "game/scanning/FrontCameraGrabSnapshots.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

namespace {

using namespace engine;

class ProcessResetTest : public enginetest::EngineTest {};

TEST_F(ProcessResetTest, OneResetLeavesNothingOfTheRunBefore)
{
    const std::string defaultRoot = Content::root();
    const std::string defaultData = Paths::userDataFolder();
    enginetest::TempDir data;

    // A run as the runner and the game leave things: folders, the store, settings, caches.
    Paths::SetUserDataFolder(data.path().string());
    KeyValueStore::Open(data.path().string());
    Configuration::Initialize();
    const Ref<GameConfigurationWorld> world =
        AssetDatabase::Load<GameConfigurationWorld>("edition/worlds/GameConfigurationWorld_Desert.json");
    ASSERT_TRUE(world);
    Content::SetRoot(data.path().string());
    Application::testsRunning = true;
    Configuration::SetRadiusScanning(1.9f);
    SaveData::SetFloatValue("SCROLL_WHEEL_SENSITIVITY", 0.25f);
    FrontCameraGrabSnapshots::amountSnapshotsTaken = 4;
    FrontCameraGrabSnapshots::snapshots.resize(3);
    ASSERT_EQ(LayerMask::NameToLayer("Camera Zoom Zone"), 8); // the project's table, loaded for game tests
    Step(3);

    Application::Shutdown();

    EXPECT_EQ(Content::root(), defaultRoot);
    EXPECT_EQ(Content::editionFolder(), "");
    EXPECT_EQ(Paths::userDataFolder(), defaultData);
    EXPECT_EQ(KeyValueStore::mode(), KeyValueStore::Mode::Memory);
    EXPECT_FALSE(world) << "the asset cache keeps its objects";
    EXPECT_FALSE(Application::testsRunning);
    EXPECT_EQ(Time::frameCount, 0);
    EXPECT_EQ(LayerMask::NameToLayer("Camera Zoom Zone"), -1) << "the built-in layer table is back";
    EXPECT_TRUE(SaveData::FloatValues.empty());
    EXPECT_EQ(FrontCameraGrabSnapshots::GetAmountPhotos(), 0);
    EXPECT_TRUE(FrontCameraGrabSnapshots::snapshots.empty());
    // The settings initialise afresh at the next read, for the built edition.
    EXPECT_EQ(Configuration::GetRadiusScanning(), 1.2f);
    EXPECT_EQ(Content::editionFolder(), std::string("editions/") + Configuration::EditionName(Configuration::kBuiltEdition));
}

} // namespace
