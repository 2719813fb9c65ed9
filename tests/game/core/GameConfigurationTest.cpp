#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "game/core/GameConfiguration.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::KeyValueStore;
using Mood = RenderSettingsMood;

// Stands in for a play space: the lookup only needs a component on the play space's object.
class FakePlaySpace : public engine::Component {};

class GameConfigurationTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KeyValueStore::Open(dir_.path().string());
        KeyValueStore::DeleteAll();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        KeyValueStore::Close();
        KeyValueStore::DeleteAll();
        engine::SceneManager::SetBuildList({});
    }

    // Worlds "World0".."World<n-1>" with `records` puzzle records each.
    void MakeWorlds(int count, int records = 5)
    {
        for (int i = 0; i < count; ++i) {
            auto w = std::make_unique<GameConfigurationWorld>();
            w->name = std::string(GameConfigurationWorld::kNamePrefix) + "Place" + std::to_string(i);
            w->sceneName = "World" + std::to_string(i);
            w->renderSettings = static_cast<Mood>(i);
            w->puzzles.resize(static_cast<size_t>(records));
            worlds_.push_back(std::move(w));
        }
    }

    // The holder on a fresh object, loaded by its first frame.
    GameConfiguration* StartHolder()
    {
        engine::SceneObject* o = Make("GameConfiguration");
        auto* holder = o->AddComponent<GameConfiguration>();
        for (const auto& w : worlds_) holder->worlds.emplace_back(w.get());
        Step();
        return holder;
    }

    void SetProgress(int world, int completions)
    {
        auto* holder = GameConfiguration::instance.get();
        holder->activeWorldIndex = world;
        holder->gameCompletions = completions;
    }

    static int Stored(const char* key)
    {
        int v = -99;
        KeyValueStore::TryGetInt(key, v);
        return v;
    }

    enginetest::TempDir dir_;
    std::vector<std::unique_ptr<GameConfigurationWorld>> worlds_;
};

TEST_F(GameConfigurationTest, TheStaticsAnswerTheirFallbacksWithoutAnInstance)
{
    EXPECT_FALSE(GameConfiguration::GetGameInProgress());
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0);
    EXPECT_EQ(GameConfiguration::GetActivePuzzleIndex(), 0);
    EXPECT_EQ(GameConfiguration::GetWorldCount(), 1);
    EXPECT_EQ(GameConfiguration::GetWorldDisplayName(3), "3");
    EXPECT_EQ(GameConfiguration::GetWorldSceneBuildIndex(0), 2);
    EXPECT_EQ(GameConfiguration::GetPlaySpacePuzzleConfiguration(nullptr), nullptr);
    GameConfiguration::SetGameInProgress();
    GameConfiguration::SetActiveWorldIndex(3);
    GameConfiguration::SetActivePuzzleIndex(2);
    GameConfiguration::IncreaseActiveWorldIndex();
    GameConfiguration::RestartGame();
    EXPECT_FALSE(KeyValueStore::HasKey("gameInProgress"));
    EXPECT_FALSE(KeyValueStore::HasKey("activeWorldIndex"));
    EXPECT_FALSE(KeyValueStore::HasKey("activePuzzleIndex"));
}

TEST_F(GameConfigurationTest, LoadsStoredProgressAtItsFirstFrameAndMarksTheFormat)
{
    MakeWorlds(4);
    KeyValueStore::SetInt("activeWorldIndex", 2);
    KeyValueStore::SetInt("activePuzzleIndex", 3);
    KeyValueStore::SetInt("gameCompletions", 1);
    KeyValueStore::SetInt("gameInProgress", 1);
    engine::SceneObject* o = Make("GameConfiguration");
    auto* holder = o->AddComponent<GameConfiguration>();
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0) << "no instance before the first frame";
    Step();
    EXPECT_EQ(GameConfiguration::instance.get(), holder);
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 2);
    EXPECT_EQ(GameConfiguration::GetActivePuzzleIndex(), 3);
    EXPECT_EQ(holder->gameCompletions, 1);
    EXPECT_TRUE(GameConfiguration::GetGameInProgress());
    EXPECT_EQ(Stored("versionNumber"), 1);
    // It outlives the scene it came in.
    EXPECT_EQ(o->sceneHandle(), engine::SceneManager::persistentScene().handle);
    engine::Destroy(o);
    Step();
    EXPECT_EQ(GameConfiguration::instance.get(), nullptr);
}

TEST_F(GameConfigurationTest, ProgressOfAnotherVersionOrAnOddFlagIsNotTakenUp)
{
    struct Case {
        int version, inProgress;
        bool loads, expectInProgress;
    };
    for (const Case c : {Case{2, 1, false, false}, Case{0, 1, false, false}, Case{1, 2, true, false}, Case{1, 1, true, true}}) {
        EngineTest::SetUp();
        KeyValueStore::DeleteAll();
        KeyValueStore::SetInt("versionNumber", c.version);
        KeyValueStore::SetInt("activeWorldIndex", 1);
        KeyValueStore::SetInt("gameInProgress", c.inProgress);
        StartHolder();
        EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), c.loads ? 1 : 0) << c.version;
        EXPECT_EQ(GameConfiguration::GetGameInProgress(), c.expectInProgress) << c.version << " " << c.inProgress;
        // Nothing stored is overwritten when the version is foreign.
        EXPECT_EQ(Stored("versionNumber"), c.loads ? 1 : c.version);
        EXPECT_EQ(Stored("activeWorldIndex"), 1);
    }
}

TEST_F(GameConfigurationTest, AbsentKeysStartAFreshGame)
{
    MakeWorlds(4);
    StartHolder();
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0);
    EXPECT_EQ(GameConfiguration::GetActivePuzzleIndex(), 0);
    EXPECT_FALSE(GameConfiguration::GetGameInProgress());
    EXPECT_EQ(Stored("versionNumber"), 1);
}

TEST_F(GameConfigurationTest, ACorruptStoreFileStartsAFreshGameThatIsSavedAgain)
{
    KeyValueStore::Close();
    std::ofstream(dir_.path() / KeyValueStore::kFileName, std::ios::binary) << std::string(4096, 'z');
    KeyValueStore::Open(dir_.path().string());
    MakeWorlds(4);
    StartHolder();
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0);
    EXPECT_FALSE(GameConfiguration::GetGameInProgress());
    GameConfiguration::SetGameInProgress();
    KeyValueStore::Open(dir_.path().string());
    EXPECT_EQ(Stored("gameInProgress"), 1) << "the fresh store reaches the disk";
    EXPECT_EQ(Stored("versionNumber"), 1);
}

TEST_F(GameConfigurationTest, SettersStoreAndSaveAtOnce)
{
    MakeWorlds(4);
    StartHolder();
    GameConfiguration::SetGameInProgress();
    GameConfiguration::SetActiveWorldIndex(7); // no range test
    GameConfiguration::SetActivePuzzleIndex(2);
    KeyValueStore::Open(dir_.path().string()); // reopened: only saved values remain
    EXPECT_EQ(Stored("gameInProgress"), 1);
    EXPECT_EQ(Stored("activeWorldIndex"), 7);
    EXPECT_EQ(Stored("activePuzzleIndex"), 2);

    KeyValueStore::SetInt("versionNumber", 1);
    KeyValueStore::SetInt("gameCompletions", 4);
    GameConfiguration::RestartGame();
    KeyValueStore::Open(dir_.path().string());
    for (const char* key : {"activeWorldIndex", "activePuzzleIndex", "gameCompletions", "gameInProgress"}) EXPECT_EQ(Stored(key), 0) << key;
    EXPECT_EQ(Stored("versionNumber"), 1);
    EXPECT_FALSE(GameConfiguration::GetGameInProgress());
}

TEST_F(GameConfigurationTest, AdvancingTheWorldWrapsAndCountsCompletions)
{
    struct Case {
        int worlds, active, completions, nextActive, nextCompletions;
    };
    for (const Case c : {Case{3, 2, 1, 0, 2}, Case{3, 0, 0, 1, 0}, Case{4, 3, 0, 0, 1}, Case{1, 0, 5, 0, 6}}) {
        EngineTest::SetUp();
        worlds_.clear();
        MakeWorlds(c.worlds);
        StartHolder();
        SetProgress(c.active, c.completions);
        GameConfiguration::instance->activePuzzleIndex = 3;
        GameConfiguration::IncreaseActiveWorldIndex();
        EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), c.nextActive) << c.worlds << " " << c.active;
        EXPECT_EQ(GameConfiguration::instance->gameCompletions, c.nextCompletions);
        EXPECT_EQ(Stored("activeWorldIndex"), c.nextActive);
        EXPECT_EQ(Stored("gameCompletions"), c.nextCompletions);
        EXPECT_EQ(GameConfiguration::GetActivePuzzleIndex(), 3) << "the play space is not touched";
    }
    // Without worlds there is nothing to advance through.
    EngineTest::SetUp();
    worlds_.clear();
    StartHolder();
    GameConfiguration::IncreaseActiveWorldIndex();
    EXPECT_EQ(GameConfiguration::GetActiveWorldIndex(), 0);
}

TEST_F(GameConfigurationTest, DisplayNamesDropThePrefixAndShortNamesStayWhole)
{
    MakeWorlds(3);
    worlds_[0]->name = "GameConfigurationWorld_Desert";
    worlds_[1]->name = "Desert";
    worlds_[2]->name = "GameConfigurationWorld_";
    StartHolder();
    EXPECT_EQ(GameConfiguration::GetWorldDisplayName(0), "Desert");
    EXPECT_EQ(GameConfiguration::GetWorldDisplayName(1), "Desert");
    EXPECT_EQ(GameConfiguration::GetWorldDisplayName(2), "");
    EXPECT_EQ(GameConfiguration::GetWorldDisplayName(3), "3");
    EXPECT_EQ(GameConfiguration::GetWorldDisplayName(-1), "-1");
    EXPECT_EQ(GameConfiguration::GetWorldCount(), 3);
}

TEST_F(GameConfigurationTest, AWorldsBuildIndexIsItsScenesPlaceInTheBuildElseTheFirstWorld)
{
    engine::SceneManager::SetBuildList({{"Boot", "scenes/Boot.json"},
                                        {"MainMenu", "scenes/MainMenu.json"},
                                        {"ColdWorld1", "scenes/ColdWorld1.json"},
                                        {"World0", "scenes/World0.json"},
                                        {"World1", "scenes/World1.json"}});
    MakeWorlds(3);
    StartHolder();
    EXPECT_EQ(GameConfiguration::GetWorldSceneBuildIndex(0), 3);
    EXPECT_EQ(GameConfiguration::GetWorldSceneBuildIndex(1), 4) << "ColdWorld1.json is another scene";
    EXPECT_EQ(GameConfiguration::GetWorldSceneBuildIndex(2), 2) << "not in the build";
    EXPECT_TRUE(engine::Log::Contains("\"World2\", which is not in the build"));
    EXPECT_EQ(GameConfiguration::GetWorldSceneBuildIndex(9), 2);
}

TEST_F(GameConfigurationTest, APlaySpacesRecordCarriesItsNumberMoodsAndAnalyticsWorld)
{
    MakeWorlds(3);
    StartHolder();
    SetProgress(1, 0);
    std::vector<engine::Scene> scenes;
    for (int i = 0; i < 3; ++i) scenes.push_back(engine::SceneManager::CreateScene("World" + std::to_string(i)));
    const engine::Scene stranger = engine::SceneManager::CreateScene("Elsewhere");
    auto playSpace = [](engine::Scene scene, const char* name) {
        return engine::SceneObject::CreateInScene(name, scene.handle)->AddComponent<FakePlaySpace>();
    };

    struct Case {
        engine::Scene scene;
        const char* name;
        int worldIndex, completions;
        int analytics; // -1: no record
    };
    const Case cases[] = {
        {scenes[0], "4", 1, 0, 3}, // before the active world: the next play-through
        {scenes[2], "4", 1, 0, 2},
        {scenes[1], "0", 1, 0, 1},
        {scenes[1], "2", 1, 2, 7}, // two completions of three worlds: 6 + 1
        {scenes[0], "1", 1, 2, 9}, // 6 + 3 + 0
        {scenes[1], "5", 1, 0, -1}, // past the records
        {scenes[1], "-1", 1, 0, -1},
        {scenes[1], "2b", 1, 0, -1},
        {scenes[1], "", 1, 0, -1},
        {scenes[1], "Spawn", 1, 0, -1},
        {stranger, "1", 1, 0, -1},
    };
    for (const Case& c : cases) {
        SetProgress(c.worldIndex, c.completions);
        FakePlaySpace* ps = playSpace(c.scene, c.name);
        GameConfigurationPuzzle* record = GameConfiguration::GetPlaySpacePuzzleConfiguration(ps);
        if (c.analytics < 0) {
            EXPECT_EQ(record, nullptr) << c.scene.name() << "/" << c.name;
            continue;
        }
        ASSERT_NE(record, nullptr) << c.scene.name() << "/" << c.name;
        const int world = c.scene.name().back() - '0';
        const int number = std::stoi(c.name);
        EXPECT_EQ(record, &worlds_[static_cast<size_t>(world)]->puzzles[static_cast<size_t>(number)]) << "the asset's own record";
        EXPECT_EQ(record->worldIndexAnalytics, c.analytics) << c.scene.name() << "/" << c.name;
        EXPECT_EQ(record->puzzleIndex, number);
        EXPECT_EQ(record->renderSettingsEnter, static_cast<Mood>(world));
        EXPECT_EQ(record->renderSettingsPuzzleSolved, static_cast<Mood>(world));
    }
}

} // namespace
