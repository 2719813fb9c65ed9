#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/GameConfiguration.h"
#include "game/world/CameraRigSetup.h"
#include "game/world/NextWorldPortal.h"
#include "game/world/PlaySpace.h"
#include "game/world/Teleporter.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

using namespace engine;

namespace {

// A world's last play space with its door portal, the rig with its transition platform and its
// portal, and progress in the first of two worlds, part-way through it.
class NextWorldPortalTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KeyValueStore::Open(dir_.path().string());
        KeyValueStore::DeleteAll();
        SceneManager::SetBuildList({{"Boot", "scenes/Boot.json"},
                                    {"MainMenu", "scenes/MainMenu.json"},
                                    {"Desert", "scenes/Desert.json"},
                                    {"Forest", "scenes/Forest.json"}});
        for (const char* scene : {"Desert", "Forest"}) {
            auto w = std::make_unique<GameConfigurationWorld>();
            w->name = std::string(GameConfigurationWorld::kNamePrefix) + scene;
            w->sceneName = scene;
            worlds_.push_back(std::move(w));
        }
        auto* holder = Make("GameConfiguration")->AddComponent<GameConfiguration>();
        for (const auto& w : worlds_) holder->worlds.emplace_back(w.get());
        Step();
        GameConfiguration::SetActivePuzzleIndex(5);

        rig = Make("Rig")->AddComponent<CameraRigSetup>();
        CameraRigSetup::instance = rig;
        platform = Make("Level Transition Area")->AddComponent<PlaySpace>();
        platform->linkMode = PlaySpace::LINK_MODE::CUSTOM;
        arrival = Make("Arrival", platform->sceneObject())->AddComponent<Teleporter>();
        platform->doorTeleporterOutgoing = arrival;
        rig->defaultLevelTransitionArea = platform;

        last = Make("5")->AddComponent<PlaySpace>();
        door = Make("Portal", last->sceneObject())->AddComponent<Teleporter>();
        last->doorTeleporterOutgoing = door;
        exit = last->sceneObject()->AddComponent<NextWorldPortal>();
        Step();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        KeyValueStore::Close();
        KeyValueStore::DeleteAll();
        SceneManager::SetBuildList({});
    }

    enginetest::TempDir dir_;
    std::vector<std::unique_ptr<GameConfigurationWorld>> worlds_;
    CameraRigSetup* rig = nullptr;
    PlaySpace* platform = nullptr;
    Teleporter* arrival = nullptr;
    PlaySpace* last = nullptr;
    Teleporter* door = nullptr;
    NextWorldPortal* exit = nullptr;
};

TEST_F(NextWorldPortalTest, EnteringPointsTheDoorAtTheTransitionPlatformWithItsSidesOff)
{
    EXPECT_FALSE(exit->linked);
    EXPECT_EQ(last->nextPlaySpace.get(), nullptr);
    last->PlayerEnter();
    EXPECT_TRUE(exit->linked);
    EXPECT_EQ(door->forwardDestination.get(), arrival);
    EXPECT_EQ(door->backDestination.get(), arrival);
    EXPECT_FALSE(door->forwardEnabled);
    EXPECT_FALSE(door->backEnabled);
    EXPECT_EQ(last->nextPlaySpace.get(), platform);
    EXPECT_TRUE(last->CanExitForwards());
    // The solved door switches the portal on as in any play space.
    last->UpdateTeleporter(true);
    EXPECT_TRUE(door->forwardEnabled);
}

TEST_F(NextWorldPortalTest, LeavingChangesToTheNextWorldsSpawnAreaAndMovesTheProgressOn)
{
    EXPECT_EQ(NextWorldPortal::NextWorldSceneBuildIndex(), 3);
    last->PlayerEnter();
    last->PlayerExit();
    EXPECT_TRUE(rig->changingWorld);
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 1);
    EXPECT_EQ(GameConfiguration::GetActivePuzzleIndex(), 0);
    int stored = -1;
    EXPECT_TRUE(KeyValueStore::TryGetInt("activeWorldIndex", stored));
    EXPECT_EQ(stored, 1);
}

TEST_F(NextWorldPortalTest, ARefusedWorldChangeMovesNoProgress)
{
    last->PlayerEnter();
    rig->changingWorld = true; // one is already under way
    last->PlayerExit();
    EXPECT_EQ(Log::CountContaining("a world change is already under way"), 1);
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0);
    EXPECT_EQ(GameConfiguration::GetActivePuzzleIndex(), 5);
}

TEST_F(NextWorldPortalTest, APlaySpaceThatLeadsOnIsLeftAloneAndNeverChangesWorld)
{
    PlaySpace* middle = Make("3")->AddComponent<PlaySpace>();
    middle->nextPlaySpace = last;
    auto* misplaced = middle->sceneObject()->AddComponent<NextWorldPortal>();
    Step();
    EXPECT_EQ(Log::CountContaining("only a world's last play space leads out of it"), 1);
    middle->PlayerEnter();
    middle->PlayerExit();
    EXPECT_FALSE(misplaced->linked);
    EXPECT_EQ(middle->nextPlaySpace.get(), last);
    EXPECT_FALSE(rig->changingWorld);
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0);
}

} // namespace
