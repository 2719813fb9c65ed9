#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/ui/BackKeyToMainMenu.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"

using namespace engine;
using namespace enginetest;

namespace {

// Stands for content that arrives while components start: the back key it brings in wakes,
// starts and updates in that one frame, with the key that caused the change still down.
class SpawnsBackKeyAtStart : public Component {
public:
    void Start() override
    {
        SceneObject* o = SceneObject::Create("Spawned back key");
        spawned = Ref<BackKeyToMainMenu>(o->AddComponent<BackKeyToMainMenu>());
    }
    Ref<BackKeyToMainMenu> spawned;
};

// A two-scene build (a screen with the back key, and the menu at build index 1) in a scratch
// content folder; every load of the menu is counted.
class BackKeyToMainMenuTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        previousRoot_ = Content::root();
        std::filesystem::create_directories(dir_.path() / "scenes");
        std::ofstream(dir_ / "scenes/Screen.json") << R"({"name": "Screen", "objects": [{"name": "screen-root"}]})";
        std::ofstream(dir_ / "scenes/Menu.json") << R"({"name": "Menu", "objects": [{"name": "menu-root"}]})";
        Content::SetRoot(dir_.str());
        SceneManager::SetBuildList({{"Screen", "scenes/Screen.json"}, {"Menu", "scenes/Menu.json"}});
        ASSERT_TRUE(SceneManager::LoadSceneNow(0));
        SceneManager::sceneLoaded.Add([this](Scene s, LoadSceneMode) {
            if (s.name() == "Menu") ++menuLoads_;
        });
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        SceneManager::sceneLoaded.Clear();
        Content::SetRoot(previousRoot_);
    }

    void PressEscape()
    {
        Input::QueueKey(KeyCode::Escape, true);
        Input::QueueKey(KeyCode::Escape, false);
    }

    TempDir dir_;
    std::string previousRoot_;
    int menuLoads_ = 0;
};

TEST_F(BackKeyToMainMenuTest, EscapeOrTheButtonLoadsTheMenuOnce)
{
    enum class Press { Escape, Button, Both };
    for (const Press press : {Press::Escape, Press::Button, Press::Both}) {
        SCOPED_TRACE(static_cast<int>(press));
        ASSERT_TRUE(SceneManager::LoadSceneNow(0));
        menuLoads_ = 0;
        // On the persistent scene, as the debug menu's rig is, so it outlives the load and a
        // second press could reach it.
        SceneObject* holder = Make("Back");
        DontDestroyOnLoad(holder);
        SceneObject* buttonObject = Make("BackButton", holder);
        auto* button = buttonObject->AddComponent<Button>();
        auto* back = holder->AddComponent<BackKeyToMainMenu>();
        back->backButton = Ref<Button>(button);
        Step(3);
        EXPECT_EQ(menuLoads_, 0);

        if (press != Press::Button) PressEscape();
        if (press != Press::Escape) button->Press();
        Step();
        EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
        EXPECT_EQ(menuLoads_, 1);

        PressEscape();
        Step();
        button->Press();
        Step(2);
        EXPECT_EQ(menuLoads_, 1) << "the way back is taken once";
        Destroy(holder);
        Step();
    }
}

TEST_F(BackKeyToMainMenuTest, APressInTheFrameItsSceneArrivedIsIgnored)
{
    SceneObject* spawner = Make("Spawner");
    auto* spawns = spawner->AddComponent<SpawnsBackKeyAtStart>();
    PressEscape();
    Step();
    ASSERT_TRUE(spawns->spawned);
    ASSERT_TRUE(spawns->spawned->hasStarted()) << "it must have had its Update in the load frame";
    Step(2);
    EXPECT_EQ(menuLoads_, 0);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Screen");

    PressEscape();
    Step();
    EXPECT_EQ(menuLoads_, 1);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "Menu");
}

TEST_F(BackKeyToMainMenuTest, WithoutAButtonOnlyEscapeLeads)
{
    SceneObject* holder = Make("Back");
    holder->AddComponent<BackKeyToMainMenu>();
    Step(5);
    EXPECT_EQ(menuLoads_, 0) << "no load without a press";
    PressEscape();
    Step();
    EXPECT_EQ(menuLoads_, 1);
}

} // namespace
