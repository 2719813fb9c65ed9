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
        {"OverrideBadPath", {"object \"Root/Door1\" override \"Knobb/LoaderProbe\": the template has no object \"Knobb\" "
                             "(the children of the template's root are Knob, Light)"}},
        {"OverrideRootNameInPath", {"override \"Panel/Knob/LoaderProbe\": the template has no object \"Panel\"",
                                    "leave out \"Panel/\""}},
        {"OverrideAmbiguousPath", {"object \"Twins\" override \"Twin/LoaderPeer\": \"Twin\" names 2 objects in the template"}},
        {"OverrideUnknownType", {"object \"Door1\" override \"Knob/NoSuchThing\": unknown component type \"NoSuchThing\""}},
        {"OverrideMissingComponent", {"override \"Knob/LoaderPeer\": \"Knob\" has no LoaderPeer (it has Transform, LoaderProbe)"}},
        {"OverrideIndexOutOfRange", {"override \"LoaderPeer#2\": the template's root has 2 LoaderPeers, so there is no LoaderPeer#2"}},
        {"OverrideBadIndex", {"override \"LoaderPeer#x\": after \"#\" comes the component's place"}},
        {"OverrideUnknownField", {"object \"Door1\" override \"Knob/LoaderProbe\" field \"moda\": unknown field (LoaderProbe has mode,"}},
        {"OverrideWrongType", {"object \"Root/Door1\" override \"LoaderPeer\" field \"value\": expected a whole number, got the string \"seven\""}},
        {"OverrideTemplateId", {"override \"Knob/LoaderProbe\" field \"target\"", "no object in this file has the id \"knob\"",
                                "ids inside a template are its own"}},
        {"OverrideNotAnObject", {"object \"Door1\" field \"set\": expected {\"<object path>/<Type>\": {field values}, ...}, got a list"}},
        {"OverrideValuesNotAnObject", {"override \"Knob/LoaderProbe\": expected an object of field values, got the number 5"}},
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
        FreshProcess();
    }
}

// Panel.json nests Lamp.json and sets some of its fields; the scene sets fields of both, with
// references to its own objects, and leaves a second instance as the template has it.
TEST_F(SceneLoaderTest, OverridesSetFieldsListsAndReferencesInsideNestedTemplates)
{
    const auto roots = Load("scenes/Overrides.json");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(Log::ErrorCount(), 0);
    SceneObject* anchor = roots[0];
    SceneObject* set = roots[1];
    SceneObject* plain = roots[2];
    ASSERT_EQ(set->name, "Panel 1");

    struct Panel {
        SceneObject* root;
        SceneObject* knob;
        SceneObject* light;
        SceneObject* bulb;
    };
    auto parts = [](SceneObject* root) {
        SceneObject* light = Child(root, 1);
        return Panel{root, Child(root, 0), light, Child(light, 0)};
    };
    const Panel a = parts(set), b = parts(plain);
    auto peers = [](SceneObject* o) { return o->GetComponents<LoaderPeer>(); };

    // The second component of a type, by "#1"; the first keeps the template's value.
    EXPECT_EQ(peers(a.root)[0]->value, 10);
    EXPECT_EQ(peers(a.root)[1]->value, 12);
    EXPECT_FALSE(peers(a.root)[1]->enabled());
    // A field the template sets, one it leaves out, a list replaced whole, and references to
    // the scene's objects (the instance's own root among them).
    auto* knob = a.knob->GetComponent<LoaderProbe>();
    EXPECT_EQ(knob->mode, LoaderMode::FAST);
    EXPECT_EQ(knob->target.get(), anchor);
    EXPECT_EQ(knob->named.get(), anchor->GetComponent<LoaderPeer>());
    ASSERT_EQ(knob->list.size(), 3u);
    EXPECT_EQ(knob->list[0].get(), anchor);
    EXPECT_EQ(knob->list[1].get(), set);
    EXPECT_TRUE(knob->list[2].IsNone());
    // The nested template: the middle file's overrides, then the scene's on top of them, and a
    // component whose refs come from three files (Lamp's own, Panel's and the scene's).
    EXPECT_EQ(peers(a.light)[0]->value, 30); // the outermost file has the last word
    EXPECT_EQ(peers(b.light)[0]->value, 20);
    EXPECT_EQ(peers(a.bulb)[0]->value, 21);
    EXPECT_EQ(peers(a.bulb)[0]->baseValue, 5);
    auto* lamp = a.light->GetComponent<LoaderProbe>();
    EXPECT_EQ(lamp->target.get(), a.knob);
    EXPECT_EQ(lamp->peer.get(), anchor->GetComponent<LoaderPeer>());
    ASSERT_EQ(lamp->list.size(), 1u); // set twice, by two names of the component: the later wins whole
    EXPECT_EQ(lamp->list[0].get(), set);
    EXPECT_EQ(lamp->spawn.get(), AssetDatabase::LoadTemplate("templates/Lamp.json").get());
    EXPECT_EQ(a.light->transform().localPosition(), Vector3(0, 2, 0));

    // The plain instance is the template, pointing at its own objects.
    EXPECT_EQ(peers(b.root)[1]->value, 11);
    EXPECT_TRUE(peers(b.root)[1]->enabled());
    auto* plainKnob = b.knob->GetComponent<LoaderProbe>();
    EXPECT_EQ(plainKnob->mode, LoaderMode::SLOW);
    EXPECT_EQ(plainKnob->target.get(), b.knob);
    ASSERT_EQ(plainKnob->list.size(), 1u);
    EXPECT_EQ(plainKnob->list[0].get(), b.knob);
    EXPECT_EQ(b.light->GetComponent<LoaderProbe>()->target.get(), b.knob);
    EXPECT_EQ(b.light->GetComponent<LoaderProbe>()->peer.get(), peers(b.bulb)[0]);
    EXPECT_EQ(peers(b.bulb)[0]->baseValue, 0);
    EXPECT_EQ(b.light->transform().localPosition(), Vector3(0, 5, 0));
}

// Field values are copied only for the components an instance changes.
TEST_F(SceneLoaderTest, InstancesShareTheTemplatesFieldValuesUntilTheyOverrideThem)
{
    const auto scene = SceneLoader::Prepare("scenes/Overrides.json");
    const auto panel = SceneLoader::PrepareTemplate("templates/Panel.json");
    ASSERT_TRUE(scene && panel);
    const size_t n = panel->components.size();
    ASSERT_EQ(scene->components.size(), 1 + 2 * n);
    size_t copied = 0;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_EQ(scene->components[1 + n + i].fields, panel->components[i].fields) << i; // the plain instance
        copied += scene->components[1 + i].fields != panel->components[i].fields;
    }
    EXPECT_EQ(copied, 5u); // LoaderPeer#1, Knob's probe, Light's probe and peer, Bulb's peer
}

// A bad override is left out; the instance's other overrides and fields still apply.
TEST_F(SceneLoaderTest, ABadOverrideLeavesTheRestOfTheInstance)
{
    const auto roots = Load("bad/OverrideWrongType.json");
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(Log::ErrorCount(), 1);
    SceneObject* door = Child(roots[0], 0);
    const auto peers = door->GetComponents<LoaderPeer>();
    ASSERT_EQ(peers.size(), 2u);
    EXPECT_EQ(peers[0]->value, 10);
    EXPECT_EQ(peers[0]->baseValue, 3);
    EXPECT_EQ(peers[1]->value, 13);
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
