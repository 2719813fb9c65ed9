#include <filesystem>
#include <string>

#include "engine/audio/AudioService.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/Permission.h"
#include "engine/core/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ui/Bootstrap.h"
#include "game/core/Configuration.h"
#include "game/core/GameConfiguration.h"
#include "game/ui/MainMenu.h"
#include "game/core/SaveData.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

namespace {

using engine::Application;
using engine::KeyValueStore;
using engine::SceneManager;
using Edition = Configuration::DEMO_TYPE;

// Boot, menu and worlds as empty scenes: these tests build their objects in code.
class BootAndMenuTest : public enginetest::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        KeyValueStore::Close();
        KeyValueStore::DeleteAll();
        SaveData::Reset();
        SceneManager::SetBuildList({{"Boot", "scenes/Empty.json"},
                                    {"MainMenu", "scenes/Empty.json"},
                                    {"WorldA", "scenes/WorldA.json"},
                                    {"WorldB", "scenes/WorldB.json"},
                                    {"Settings", "scenes/Empty.json"}});
        Application::targetFrameRate = -1;
        engine::Screen::sleepTimeout = engine::SleepTimeout::SystemSetting;
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        SceneManager::SetBuildList({});
        KeyValueStore::DeleteAll();
        SaveData::Reset();
        Application::SetPlatformProfile(Application::PlatformProfile::Desktop);
        engine::Permission::grantRequests = true;
        Configuration::InitializeForTesting(Configuration::kBuiltEdition);
    }

    Bootstrap* MakeBoot()
    {
        engine::SceneObject* o = Make("Bootstrap");
        auto* boot = o->AddComponent<Bootstrap>();
        boot->canvas = Make("BootCanvas")->AddComponent<engine::Canvas>();
        return boot;
    }

    // A progress holder with two worlds whose scenes are the build's "WorldA" and "WorldB".
    void MakeProgress(int activeWorld, bool inProgress)
    {
        KeyValueStore::SetInt("activeWorldIndex", activeWorld);
        KeyValueStore::SetInt("gameInProgress", inProgress ? 1 : 0);
        MakeProgressHolder();
    }
    // One that reads whatever the store holds.
    void MakeProgressHolder()
    {
        for (const char* scene : {"WorldA", "WorldB"}) {
            auto w = std::make_unique<GameConfigurationWorld>();
            w->sceneName = scene;
            worlds_.push_back(std::move(w));
        }
        auto* holder = Make("GameConfiguration")->AddComponent<GameConfiguration>();
        for (const auto& w : worlds_) holder->worlds.emplace_back(w.get());
        Step(); // its first frame loads the progress
    }

    MainMenu* MakeMenu()
    {
        engine::SceneObject* canvas = Make("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::SceneObject* mainUI = Make("MainUI", canvas);
        engine::SceneObject* begin = Make("BeginGameButton", mainUI);
        engine::SceneObject* label = Make("Label", begin);
        label->AddComponent<engine::Text>()->text = "START GAME";
        engine::SceneObject* settings = Make("SettingsButton", mainUI);
        auto* menu = Make("MainMenu")->AddComponent<MainMenu>();
        menu->canvas = canvas->GetComponent<engine::Canvas>();
        menu->mainUI = &mainUI->transform();
        menu->beginGameButton = begin->AddComponent<engine::Button>();
        menu->settingsButton = settings->AddComponent<engine::Button>();
        menu->settingsScene = "Settings";
        return menu;
    }

    static std::string BeginLabel(MainMenu* menu) { return menu->beginGameButton->GetComponentInChildren<engine::Text>(true)->text; }
    static bool MenuShown(MainMenu* menu) { return menu->mainUI->sceneObject()->activeSelf(); }
    void PressEscape()
    {
        engine::Input::QueueKey(engine::KeyCode::Escape, true);
        Step();
        engine::Input::QueueKey(engine::KeyCode::Escape, false);
    }

    enginetest::TestDataContent content_;
    std::vector<std::unique_ptr<GameConfigurationWorld>> worlds_;
};

TEST_F(BootAndMenuTest, BootSetsTheFrameRateRestoresTheVolumeAndThenLoadsTheMenu)
{
    KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", 0.5f);
    engine::AudioService::SetMasterVolume(1.0f);
    MakeBoot();
    Step();
    EXPECT_EQ(Application::targetFrameRate, 60);
    EXPECT_EQ(static_cast<int>(engine::Screen::sleepTimeout), engine::SleepTimeout::NeverSleep);
    EXPECT_FLOAT_EQ(engine::AudioService::masterVolume(), 1.0f) << "one frame passes before the volume";
    Step();
    // Restored before the menu loads: the load lands at the end of this frame.
    EXPECT_FLOAT_EQ(engine::AudioService::masterVolume(), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioService::playlistMasterVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeAdjusted(), 0.25f);
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 1);
}

TEST_F(BootAndMenuTest, AStoredVolumeOutsideZeroToOneIsRestoredAsTheNearestEnd)
{
    for (const float stored : {-4.0f, 100.0f}) {
        SetUp();
        KeyValueStore::SetFloat("MASTER_VOLUME_LINEAR", stored);
        MakeBoot();
        Step(2);
        const float expected = stored < 0.0f ? 0.0f : 1.0f;
        EXPECT_FLOAT_EQ(engine::AudioService::masterVolume(), expected) << stored;
        EXPECT_FLOAT_EQ(engine::AudioService::playlistMasterVolume(), expected) << stored;
        EXPECT_FLOAT_EQ(Configuration::GetMasterVolumeLinear(), expected) << stored;
    }
}

TEST_F(BootAndMenuTest, OnlyTheFullEditionsWaitForTheCameraPermission)
{
    struct Case {
        Edition edition;
        bool granted;
        bool reachesMenu;
    };
    for (const Case c : {Case{Edition::PUBLISHER_DOORS_ONLY, false, true}, Case{Edition::PUBLISHER_FULL_DEMO, true, true},
                         Case{Edition::PUBLISHER_FULL_DEMO, false, false}, Case{Edition::ORVA_FULL_DEMO, false, false}}) {
        SetUp();
        Application::SetPlatformProfile(Application::PlatformProfile::Mobile);
        engine::Permission::grantRequests = c.granted;
        Configuration::InitializeForTesting(c.edition);
        MakeBoot();
        Step(120);
        EXPECT_EQ(SceneManager::GetActiveScene().buildIndex() == 1, c.reachesMenu) << Configuration::EditionName(c.edition);
        // The doors-only edition never asks, so nothing is granted.
        EXPECT_EQ(engine::Permission::HasUserAuthorizedPermission(engine::Permission::Camera),
                  c.edition != Edition::PUBLISHER_DOORS_ONLY && c.granted);
        if (!c.reachesMenu) {
            PressEscape();
            EXPECT_TRUE(Application::quitRequested()) << "the back key leaves a refused permission";
        }
    }
}

TEST_F(BootAndMenuTest, TheDoorsOnlyMenuShowsAtOnceAndOffersToContinueAStartedGame)
{
    for (const bool inProgress : {false, true}) {
        SetUp();
        worlds_.clear();
        Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
        MakeProgress(0, inProgress);
        MainMenu* menu = MakeMenu();
        Step();
        EXPECT_TRUE(MenuShown(menu));
        EXPECT_EQ(BeginLabel(menu), inProgress ? "CONTINUE GAME" : "START GAME");
    }
}

TEST_F(BootAndMenuTest, AStoreThatCannotBeWrittenStillOffersToContinueAndSavesOnceItCan)
{
    Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
    enginetest::TempDir data;
    ASSERT_TRUE(KeyValueStore::Open(data.str()));
    KeyValueStore::SetInt("gameInProgress", 1);
    KeyValueStore::SetInt("activeWorldIndex", 1);
    KeyValueStore::Close();
    // A folder where the store's -shm file belongs: the file reads, but takes no writes.
    const std::string blocker = data / (std::string(KeyValueStore::kFileName) + "-shm");
    ASSERT_TRUE(std::filesystem::create_directory(blocker));

    KeyValueStore::Open(data.str());
    EXPECT_EQ(KeyValueStore::mode(), KeyValueStore::Mode::ReadOnly);
    MakeProgressHolder();
    MainMenu* menu = MakeMenu();
    Step();
    EXPECT_EQ(BeginLabel(menu), "CONTINUE GAME");
    menu->beginGameButton->onClick.Invoke();
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "WorldB");

    // Room again: what this run changed is written, and the next run reads it.
    std::filesystem::remove(blocker);
    KeyValueStore::SetInt("gameCompletions", 1);
    EXPECT_TRUE(KeyValueStore::Save());
    KeyValueStore::Close();
    ASSERT_TRUE(KeyValueStore::Open(data.str()));
    EXPECT_EQ(KeyValueStore::GetInt("gameInProgress"), 1);
    EXPECT_EQ(KeyValueStore::GetInt("activeWorldIndex"), 1);
    EXPECT_EQ(KeyValueStore::GetInt("gameCompletions"), 1);
    KeyValueStore::Close();
}

TEST_F(BootAndMenuTest, TheFullEditionsMenuWaitsForSnapshotsAtMostItsLongestWait)
{
    Configuration::InitializeForTesting(Edition::PUBLISHER_FULL_DEMO);
    MainMenu* menu = MakeMenu();
    Step();
    EXPECT_FALSE(MenuShown(menu));
    Step(static_cast<int>(1.9f / kFrame));
    EXPECT_FALSE(MenuShown(menu));
    Step(static_cast<int>(0.2f / kFrame));
    EXPECT_TRUE(MenuShown(menu));
}

TEST_F(BootAndMenuTest, BeginMarksTheGameStartedAndLoadsTheActiveWorldOnce)
{
    Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
    MakeProgress(1, false);
    MainMenu* menu = MakeMenu();
    Step();
    menu->beginGameButton->onClick.Invoke();
    menu->beginGameButton->onClick.Invoke();
    EXPECT_FALSE(menu->canvas->sceneObject()->activeSelf());
    int stored = 0;
    EXPECT_TRUE(KeyValueStore::TryGetInt("gameInProgress", stored));
    EXPECT_EQ(stored, 1);
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "WorldB");
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(BootAndMenuTest, SettingsLoadsTheNamedScene)
{
    Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
    MainMenu* menu = MakeMenu();
    Step();
    menu->settingsButton->onClick.Invoke();
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 4);
}

TEST_F(BootAndMenuTest, EscapeOnTheMenuQuits)
{
    Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
    MainMenu* menu = MakeMenu();
    Step(3);
    EXPECT_FALSE(Application::quitRequested());
    PressEscape();
    EXPECT_TRUE(Application::quitRequested());
    EXPECT_FALSE(menu->canvas->sceneObject()->activeSelf());
}

} // namespace
