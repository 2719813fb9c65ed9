#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

// Scenes written to a temporary content folder, so each test states the data it needs.
class SceneManagerTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Journal::Clear();
        previousRoot_ = Content::root();
        dir_ = std::filesystem::temp_directory_path() /
               ("threshold-scenes-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_ / "scenes");
        Content::SetRoot(dir_.string());
        Write("scenes/A.json", R"({"name": "A", "objects": [{"name": "a-root", "children": [{"name": "a-child"}]}]})");
        Write("scenes/B.json", R"({"name": "B", "objects": [{"name": "b-root"}, {"name": "b-off", "active": false}]})");
        Write("scenes/Broken.json", R"({"name": "Broken", "objects": [ {"name": )");
        SceneManager::SetBuildList({{"A", "scenes/A.json"}, {"B", "scenes/B.json"}, {"Broken", "scenes/Broken.json"}});
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        Content::SetRoot(previousRoot_);
        std::filesystem::remove_all(dir_);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }

    std::filesystem::path dir_;
    std::string previousRoot_;
};

TEST_F(SceneManagerTest, LoadSceneReplacesScenesAtTheEndOfTheFrame)
{
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_EQ(SceneManager::GetActiveScene().buildIndex(), 0);
    EXPECT_EQ(SceneManager::GetActiveScene().path(), "scenes/A.json");
    EXPECT_EQ(SceneManager::sceneCount(), 1);

    SceneObject* child = Find("a-root/a-child");
    ASSERT_NE(child, nullptr);
    child->AddComponent<Recorder>();
    SceneObject* keeper = Make("keeper");
    DontDestroyOnLoad(keeper);
    Ref<SceneObject> childRef(child), keeperRef(keeper);
    Journal::Clear();

    std::vector<std::string> loaded;
    SceneManager::sceneLoaded.Add([&](Scene s, LoadSceneMode) { loaded.push_back(s.name()); });
    Step(30);
    const uint64_t completed = SceneManager::completedOperations();
    SceneManager::LoadScene("B");
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A"); // not yet
    EXPECT_TRUE(SceneManager::HasPendingWork());
    Step();
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "B");
    EXPECT_FALSE(SceneManager::HasPendingWork());
    EXPECT_EQ(SceneManager::completedOperations(), completed + 1);
    EXPECT_EQ(loaded, (std::vector<std::string>{"B"}));
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(keeper->sceneHandle(), SceneManager::persistentScene().handle);
    EXPECT_NEAR(Time::timeSinceLevelLoad, 0.0f, 1e-6f);
    EXPECT_GT(Time::time, 0.4f);
    const auto& lines = Journal::lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "OnDisable a-child");
    EXPECT_EQ(lines.back(), "OnDestroy a-child");
}

TEST_F(SceneManagerTest, AdditiveLoadKeepsTheActiveSceneAndSearchesSpanScenes)
{
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    ASSERT_TRUE(SceneManager::LoadSceneNow(1, LoadSceneMode::Additive));
    EXPECT_EQ(SceneManager::sceneCount(), 2);
    EXPECT_EQ(SceneManager::GetActiveScene().name(), "A");
    EXPECT_EQ(SceneManager::GetSceneAt(1).name(), "B");
    EXPECT_EQ(SceneManager::GetSceneByBuildIndex(1).name(), "B");
    EXPECT_NE(Find("b-root"), nullptr);
    EXPECT_EQ(Find("b-off"), nullptr);
    EXPECT_NE(FindIncludingInactive("b-off"), nullptr);

    Find("a-root")->AddComponent<Recorder>();
    FindIncludingInactive("b-off")->AddComponent<Recorder>();
    EXPECT_EQ(FindObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<Recorder>(true).size(), 2u);

    // An object moved into the persistent scene can be moved back.
    SceneObject* b = Find("b-root");
    DontDestroyOnLoad(b);
    SceneManager::MoveObjectToScene(b, SceneManager::GetSceneByName("A"));
    EXPECT_EQ(b->sceneHandle(), SceneManager::GetSceneByName("A").handle);
}

TEST_F(SceneManagerTest, BackgroundLoadAndUnloadCompleteInALaterFrame)
{
    ASSERT_TRUE(SceneManager::LoadSceneNow(0));
    Step();
    const uint64_t completed = SceneManager::completedOperations();
    AsyncOperation load = SceneManager::LoadSceneAsync(1, LoadSceneMode::Additive);
    EXPECT_FALSE(load.isDone());
    EXPECT_FALSE(SceneManager::GetSceneByName("B").IsValid());
    EXPECT_TRUE(SceneManager::HasPendingWork());
    Step();
    EXPECT_EQ(SceneManager::completedOperations(), completed + 1);
    EXPECT_TRUE(load.isDone());
    EXPECT_FALSE(load.failed());
    EXPECT_TRUE(SceneManager::GetSceneByName("B").IsValid());

    const Scene b = SceneManager::GetSceneByName("B");
    Ref<SceneObject> bRoot(Find("b-root"));
    AsyncOperation unload = SceneManager::UnloadSceneAsync(b);
    EXPECT_FALSE(unload.isDone());
    EXPECT_TRUE(bRoot);
    Step();
    EXPECT_EQ(SceneManager::completedOperations(), completed + 2);
    EXPECT_FALSE(SceneManager::HasPendingWork());
    EXPECT_TRUE(unload.isDone());
    EXPECT_FALSE(b.IsValid());
    EXPECT_FALSE(bRoot);
    EXPECT_EQ(SceneManager::sceneCount(), 1);
}

TEST_F(SceneManagerTest, UnusableScenesAreRefusedWithTheReason)
{
    Log::ClearRecord();
    EXPECT_FALSE(SceneManager::LoadSceneNow(2));
    EXPECT_TRUE(Log::Contains("scenes/Broken.json"));
    AsyncOperation op = SceneManager::LoadSceneAsync(7);
    EXPECT_TRUE(op.isDone());
    EXPECT_TRUE(op.failed());
    EXPECT_TRUE(Log::Contains("build index 7 is not in the build list"));
    EXPECT_EQ(SceneManager::BuildIndexOf("Nowhere"), -1);
}

// Build indices are places in the list: an entry that cannot be used refuses the whole list,
// and a scene file that is missing is named while the list still stands.
TEST_F(SceneManagerTest, TheBuildListIsRefusedForAnUnusableEntryAndNamesMissingScenes)
{
    const struct {
        const char* text;
        const char* error;
        bool loads;
    } cases[] = {
        {R"({"scenes": [{"name": "A", "path": "scenes/A.json"}, {"name": "C", "path": "scenes/C.json"}]})",
         "build.json: scenes[1] (\"C\") field \"path\": \"scenes/C.json\": file not found", true},
        {R"({"scenes": [{"name": "A", "path": "scenes/A.json"}, {"name": "A", "path": "scenes/B.json"}]})",
         "build.json: scenes[1] (\"A\") field \"name\": \"A\" is already build index 0", false},
        {R"({"scenes": [{"name": "A", "path": "../scenes/A.json"}]})",
         "build.json: scenes[0] (\"A\") field \"path\": path must not leave the content folder", false},
        {R"({"scenes": [{"name": "A"}]})", "build.json: scenes[0] (\"A\") field \"path\": missing", false},
        {R"({"scenes": [{"name": "A", "path": "scenes/A.json", "index": 0}]})",
         "build.json: scenes[0] (\"A\") field \"index\": unknown field (BuildEntry has name, path)", false},
        {R"({"scenes": [{"name": "A", "path": "scenes/A.json"}, "B"]})", "build.json: scenes[1]: expected an object", false},
        {R"({"scene": [], "scenes": []})", "build.json: build list field \"scene\": unknown field", false},
        {R"({"scenes": [)", "build.json: not valid JSON (syntax error at line 1", false},
    };
    for (const auto& c : cases) {
        SceneManager::SetBuildList({{"Old", "scenes/B.json"}});
        Write("build.json", c.text);
        Log::ClearRecord();
        EXPECT_EQ(SceneManager::LoadBuildList((dir_ / "build.json").string()), c.loads) << c.text;
        EXPECT_EQ(Log::CountContaining(c.error), 1) << c.text << "\nwanted: " << c.error;
        EXPECT_EQ(Log::ErrorCount(), 1) << c.text;
        EXPECT_EQ(SceneManager::BuildIndexOf("Old"), c.loads ? -1 : 0) << c.text << ": a refused list leaves the old one";
        if (c.loads) EXPECT_EQ(SceneManager::BuildIndexOf("C"), 1);
    }
}

} // namespace
