#include <gtest/gtest.h>

#include <thread>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Color.h"
#include "engine/scene/Instantiate.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

enum class LoaderMode : int32_t { SLOW = 0, FAST = 4 };

class LoaderBase : public Component {
public:
    virtual int Kind() const = 0;
    int baseValue = 0;
};

class LoaderPeer : public LoaderBase {
public:
    int Kind() const override { return 1; }
    int value = 0;
};

class LoaderOther : public Component {};

class LoaderMood : public DataAsset {
public:
    Color tint;
    Ref<LoaderMood> next;
};

class LoaderOtherAsset : public DataAsset {};

class LoaderProbe : public Component {
public:
    LoaderMode mode = LoaderMode::SLOW;
    Ref<SceneObject> target;
    Ref<LoaderPeer> peer;
    Ref<Transform> anchor;
    Ref<LoaderBase> named;
    std::vector<Ref<SceneObject>> list;
    Ref<ObjectTemplate> spawn;
    Ref<LoaderMood> mood;
};

} // namespace

ENGINE_ENUM(LoaderMode, SLOW, FAST)
ENGINE_FIELDS(LoaderBase, Component, baseValue)
ENGINE_FIELDS(LoaderPeer, LoaderBase, value)
ENGINE_FIELDS(LoaderOther, Component)
ENGINE_FIELDS(LoaderMood, DataAsset, tint, next)
ENGINE_FIELDS(LoaderOtherAsset, DataAsset)
ENGINE_FIELDS(LoaderProbe, Component, mode, target, peer, anchor, named, list, spawn, mood)

namespace {

// Content is the fixture folder tests/data; settings are as new for every test.
class SceneLoaderTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ASSERT_TRUE(ProjectSettings::Load(std::string(THRESHOLD_TEST_DATA_DIR) + "/project.json"));
        Log::ClearRecord();
    }
    void TearDown() override
    {
        EngineTest::TearDown();
        ProjectSettings::ResetToDefaults();
    }

    // Prepares and builds into the active scene; the roots in file order.
    std::vector<SceneObject*> Load(const std::string& path)
    {
        auto plan = SceneLoader::Prepare(path);
        if (!plan) return {};
        return SceneLoader::BuildRoots(*plan, SceneManager::GetActiveScene().handle, {});
    }

    static SceneObject* Child(SceneObject* o, size_t i) { return o->transform().GetChild(i)->sceneObject(); }

    TestDataContent content_;
};

TEST_F(SceneLoaderTest, ObjectValuesAndEveryKindOfReferenceResolveWithinTheFile)
{
    const auto roots = Load("scenes/Refs.json");
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(Log::ErrorCount(), 0);
    SceneObject* a = roots[0];
    SceneObject* b = roots[1];
    SceneObject* c = Child(a, 0);

    EXPECT_EQ(a->tag, "Player");
    EXPECT_EQ(a->layer, 8);
    EXPECT_EQ(a->transform().localPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(a->transform().localRotation(), Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(a->transform().localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(c->activeSelf());
    EXPECT_FALSE(b->GetComponent<LoaderOther>()->enabled());

    auto* probe = a->GetComponent<LoaderProbe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->mode, LoaderMode::FAST);
    EXPECT_EQ(probe->target.get(), b);
    // A plain id into a component field takes the first component of the field's type.
    EXPECT_EQ(probe->peer.get(), b->GetComponent<LoaderPeer>());
    EXPECT_EQ(probe->anchor.get(), &b->transform());
    EXPECT_EQ(probe->named.get(), b->GetComponent<LoaderPeer>());
    ASSERT_EQ(probe->list.size(), 3u);
    EXPECT_EQ(probe->list[0].get(), a);
    EXPECT_EQ(probe->list[1].get(), c);
    EXPECT_TRUE(probe->list[2].IsNone());
    EXPECT_EQ(b->GetComponent<LoaderPeer>()->value, 7);
    EXPECT_EQ(b->GetComponent<LoaderPeer>()->baseValue, 2); // inherited from LoaderBase
}

TEST_F(SceneLoaderTest, QueriesReadFieldsByObjectPathAsNamesAndPaths)
{
    const auto roots = Load("scenes/Refs.json");
    ASSERT_EQ(roots.size(), 2u);
    nlohmann::json v;
    ASSERT_TRUE(ReadObjectField(*roots[0], "LoaderProbe.mode", v));
    EXPECT_EQ(v, "FAST");
    ASSERT_TRUE(ReadObjectField(*roots[0], "LoaderProbe.list[1]", v));
    EXPECT_EQ(v, "A/C");
    ASSERT_TRUE(ReadObjectField(*roots[1], "LoaderBase.baseValue", v)); // by a base type name
    EXPECT_EQ(v, 2);
    ASSERT_TRUE(ReadObjectField(*roots[0], "Transform.localPosition", v));
    EXPECT_EQ(v, nlohmann::json::array({1.0, 2.0, 3.0}));
    std::string reason;
    EXPECT_FALSE(ReadObjectField(*roots[0], "LoaderProbe.nothing", v, &reason));
    EXPECT_NE(reason.find("no field \"nothing\""), std::string::npos);
}

TEST_F(SceneLoaderTest, NestedTemplatesKeepTheirOwnIdsAndTakeOverrides)
{
    const auto roots = Load("scenes/Nested.json");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(Log::ErrorCount(), 0);
    SceneObject* holder = roots[0];
    SceneObject* lamp2 = roots[1];
    SceneObject* lamp = roots[2];

    EXPECT_EQ(lamp2->name, "Lamp 2");
    EXPECT_EQ(lamp2->transform().localPosition(), Vector3(1, 0, 0));
    EXPECT_EQ(lamp->name, "Lamp");
    EXPECT_EQ(lamp->transform().localPosition(), Vector3(0, 5, 0));
    // "bulb" means each instance's own bulb.
    for (SceneObject* l : {lamp, lamp2}) {
        auto* probe = l->GetComponent<LoaderProbe>();
        EXPECT_EQ(probe->target.get(), Child(l, 0));
        EXPECT_EQ(probe->peer->value, 3);
    }
    auto* hp = holder->GetComponent<LoaderProbe>();
    EXPECT_EQ(hp->target.get(), lamp2);
    EXPECT_EQ(hp->named.get(), lamp2->GetComponent<LoaderPeer>());
    // Template and asset fields: one cached object per path; a template may name itself.
    ASSERT_TRUE(hp->spawn);
    EXPECT_EQ(hp->spawn.get(), lamp->GetComponent<LoaderProbe>()->spawn.get());
    EXPECT_EQ(hp->spawn.get(), AssetDatabase::LoadTemplate("templates/Lamp.json").get());
    ASSERT_TRUE(hp->mood);
    EXPECT_EQ(hp->mood->name, "Warm");
}

TEST_F(SceneLoaderTest, DataAssetsAreCachedAndMayNameEachOther)
{
    Ref<LoaderMood> warm = AssetDatabase::Load<LoaderMood>("assets/Mood.json");
    ASSERT_TRUE(warm);
    EXPECT_EQ(warm->tint, Color(1.0f, 128 / 255.0f, 0.0f, 1.0f));
    EXPECT_EQ(warm->path, "assets/Mood.json");
    ASSERT_TRUE(warm->next);
    EXPECT_EQ(warm->next->name, "Mood2"); // no "name": the file name
    EXPECT_EQ(warm->next->next.get(), warm.get());
    EXPECT_EQ(AssetDatabase::Load<LoaderMood>("./assets/Mood.json").get(), warm.get());
    EXPECT_EQ(Log::ErrorCount(), 0);

    AssetDatabase::Clear();
    EXPECT_TRUE(warm.IsNone());
}

TEST_F(SceneLoaderTest, AssetLoadsThatCannotWorkGiveNoneAndOneReason)
{
    struct Case {
        const char* path;
        bool otherType;
        const char* message;
    };
    const Case cases[] = {
        {"assets/Missing.json", false, "assets/Missing.json: file not found"},
        {"assets/UnknownType.json", false, "assets/UnknownType.json: asset field \"type\": unknown asset type \"NoSuchAsset\""},
        {"assets/Mood.json", true, "assets/Mood.json: the asset is a LoaderMood, not a LoaderOtherAsset"},
        {"../assets/Mood.json", false, "path must not leave the content folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Log::ClearRecord();
        const bool none = c.otherType ? AssetDatabase::Load<LoaderOtherAsset>(c.path).IsNone()
                                      : AssetDatabase::Load<LoaderMood>(c.path).IsNone();
        EXPECT_TRUE(none);
        EXPECT_EQ(Log::CountContaining(c.message), 1);
    }
}

// Each bad file loads with one error line naming file, object path and field; the rest of
// the file still loads, and building it reports nothing more.
TEST_F(SceneLoaderTest, BadDataGivesOneClearErrorAndTheLoadGoesOn)
{
    struct Case {
        const char* file;
        std::vector<const char*> fragments;
    };
    const Case cases[] = {
        {"UnknownComponent", {"object \"Root\" components[0]: unknown component type \"NoSuchThing\""}},
        {"AbstractComponent", {"object \"Root\" components[0]", "LoaderBase is abstract"}},
        {"TransformComponent", {"object \"Root\" components[0]", "every object has its Transform"}},
        {"UnknownField", {"object \"Root/Child\" component LoaderPeer field \"valu\": unknown field", "baseValue, value"}},
        {"WrongJsonType", {"object \"Root\" component LoaderPeer field \"value\": expected a whole number, got the string \"seven\""}},
        {"UnknownEnum", {"object \"Root/Door\" component LoaderProbe field \"mode\": unknown value \"SIDEWAYS\" (expected SLOW, FAST)"}},
        {"EnumOutOfRange", {"field \"mode\": value 9 is not a value of LoaderMode"}},
        {"DanglingRef", {"component LoaderProbe field \"target\"", "no object in this file has the id \"nobody\""}},
        {"RefMissingComponent", {"field \"named\"", "object \"B\" has no LoaderPeer"}},
        {"RefWrongType", {"field \"named\"", "is a LoaderOther, but the field holds a LoaderBase"}},
        {"RefPlainIdNoComponent", {"field \"peer\"", "object \"B\" has no LoaderPeer"}},
        {"RefComponentIntoObject", {"field \"target\"", "names a component, but the field holds an object"}},
        {"DuplicateId", {"object \"Second\" field \"id\": duplicate id \"x\" (already used by \"First\")"}},
        {"PathEscape", {"field \"spawn\": template \"../outside.json\": path must not leave the content folder"}},
        {"AbsolutePath", {"field \"mood\": asset \"/etc/passwd\": path must be relative to the content folder"}},
        {"BackslashPath", {"object \"Lamp\" field \"template\"", "path must be relative to the content folder"}},
        {"UnknownLayer", {"object \"Root\" field \"layer\": unknown layer \"Lava\""}},
        {"UnknownTag", {"object \"Root\" field \"tag\": unknown tag \"Enemy\""}},
        {"BadListElement", {"field \"list[1]\": expected {\"ref\": \"id\"} or null"}},
        {"AssetWrongType", {"field \"mood\": asset \"assets/Other.json\" is a LoaderOtherAsset, not a LoaderMood"}},
        {"MissingTemplate", {"object \"Root/Gone\" field \"template\": template \"templates/Nope.json\" cannot be used: file not found"}},
        {"NotAnObject", {"objects[0]: expected an object description, got the number 5"}},
        {"BadActive", {"object \"Root\" field \"active\": expected true or false"}},
        {"UnknownObjectKey", {"object \"Root\" field \"compnents\": unknown key"}},
        {"InstanceWithComponents", {"object \"L\" field \"components\": a template instance cannot add components"}},
        {"BadPosition", {"object \"Root\" field \"transform.position\": expected [x, y, z] of numbers"}},
    };
    for (const Case& c : cases) {
        const std::string path = std::string("bad/") + c.file + ".json";
        SCOPED_TRACE(path);
        Log::ClearRecord();
        auto plan = SceneLoader::Prepare(path);
        ASSERT_NE(plan, nullptr);
        EXPECT_EQ(Log::ErrorCount(), 1);
        const auto lines = Log::RecentLines();
        ASSERT_FALSE(lines.empty());
        const std::string& line = lines.back();
        EXPECT_EQ(line.rfind("error: " + path + ": ", 0), 0u) << line;
        for (const char* f : c.fragments) EXPECT_NE(line.find(f), std::string::npos) << line << "\n  wanted: " << f;

        SceneLoader::Build(*plan, SceneManager::GetActiveScene().handle);
        EXPECT_EQ(Log::ErrorCount(), 1);
        Application::Shutdown();
    }
}

TEST_F(SceneLoaderTest, NestedTemplateCyclesAreNamedAndCutOnce)
{
    auto plan = SceneLoader::Prepare("scenes/CycleUser.json");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(Log::ErrorCount(), 1);
    EXPECT_EQ(Log::CountContaining("templates/CycleB.json: object \"B/CycleA\" field \"template\": nested templates form a cycle: "
                                   "templates/CycleA.json -> templates/CycleB.json -> templates/CycleA.json"),
              1);
    // The chain is kept up to the repeat: A, then B under it.
    ASSERT_EQ(plan->objects.size(), 2u);
    EXPECT_EQ(plan->objects[1].name, "B");

    SceneLoader::Prepare("scenes/CycleUser.json");
    EXPECT_TRUE(AssetDatabase::LoadTemplate("templates/CycleB.json"));
    EXPECT_EQ(Log::ErrorCount(), 1); // templates are read once per run
}

TEST_F(SceneLoaderTest, FilesThatCannotWorkAreRefusedWithTheReason)
{
    struct Case {
        const char* path;
        const char* message;
    };
    const Case cases[] = {
        {"scenes/NotJson.json", "scenes/NotJson.json: not valid JSON (syntax error at line 2, column 18)"},
        {"scenes/Missing.json", "scenes/Missing.json: file not found; the scene is refused"},
        {"scenes/NoObjects.json", "scenes/NoObjects.json: a scene needs an \"objects\" list; the scene is refused"},
        {"../tests/data/scenes/Refs.json", "path must not leave the content folder; the scene is refused"},
        {"/etc/hosts", "path must be relative to the content folder; the scene is refused"},
        {"scenes\\Refs.json", "path must be relative to the content folder; the scene is refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Log::ClearRecord();
        EXPECT_EQ(SceneLoader::Prepare(c.path), nullptr);
        EXPECT_EQ(Log::ErrorCount(), 1);
        EXPECT_TRUE(Log::Contains(c.message)) << (Log::RecentLines().empty() ? "" : Log::RecentLines().back());
    }
    EXPECT_EQ(SceneLoader::PrepareTemplate("templates/Nope.json"), nullptr);
    EXPECT_TRUE(AssetDatabase::LoadTemplate("templates/Nope.json").IsNone());
    EXPECT_EQ(Log::CountContaining("templates/Nope.json: file not found"), 1);
}

TEST_F(SceneLoaderTest, PreparingOnLoaderThreadsMatchesTheMainThread)
{
    // Several threads reach the same templates and assets at once; each file is read once.
    std::vector<std::shared_ptr<const PreparedScene>> plans(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < plans.size(); ++i)
        threads.emplace_back([&plans, i] { plans[i] = SceneLoader::Prepare("scenes/Nested.json"); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(Log::ErrorCount(), 0);
    for (const auto& p : plans) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->objects.size(), plans[0]->objects.size());
    }
    const auto roots = SceneLoader::BuildRoots(*plans[3], SceneManager::GetActiveScene().handle, {});
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0]->GetComponent<LoaderProbe>()->target.get(), roots[1]);
}

} // namespace
