#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/LayerMask.h"
#include "engine/data/ProjectSettings.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Instantiate.h"
#include "tests/engine/EngineFixture.h"

using namespace engine;
using namespace enginetest;

namespace {

class FieldsHolder : public Component {
public:
    enum class SPEED : uint32_t { OFF = 0, SLOW = 2, FAST = 5 };
    SPEED speed = SPEED::OFF;
};

struct FieldsLine {
    std::string text;
    float duration = 0.0f;
};

// An unregistered first base puts the registered base's part at an offset inside the record.
struct FieldsNote {
    int64_t id = 7;
};

struct FieldsCue : FieldsNote, FieldsLine {
    int priority = 0;
};

class FieldsAll : public Component {
public:
    bool flag = false;
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint32_t u32 = 0;
    float f = 0.0f;
    double d = 0.0;
    std::string s;
    FieldsHolder::SPEED speed = FieldsHolder::SPEED::OFF;
    Vector2 v2;
    Vector3 v3;
    Vector4 v4;
    Quaternion q;
    Color color;
    AnimationCurve curve;
    LayerMask mask;
    std::vector<int> ints;
    std::vector<bool> flags;
    std::vector<FieldsLine> lines;
    FieldsCue cue;
};

class FieldsSolverBase : public Component {
public:
    virtual void Solve() = 0;
    int attempts = 3;
    float delay = 0.5f;
};

class FieldsKeyCode : public FieldsSolverBase {
public:
    void Solve() override {}
    std::string code;
};

// Derives from a registered class without being registered itself.
class FieldsKeyCodeVariant : public FieldsKeyCode {};

// A component class that is never registered, so no field can be told what fits it.
class FieldsLoose : public Component {};

// Authored tuning beside values the component sets itself while it runs.
class FieldsRig : public Component {
public:
    float speed = 1.0f;
    Ref<Component> any;
    Ref<FieldsLoose> loose;
    Vector3 anchor;
    int turns = 0;
};

struct FieldsHeard {
    std::string text;
    bool heard = false;
};

class FieldsProgress : public DataAsset {
public:
    std::vector<FieldsHeard> cues;
    int level = 0;
};

} // namespace

ENGINE_ENUM(FieldsHolder::SPEED, OFF, SLOW, FAST)
ENGINE_FIELDS(FieldsHolder, Component, speed)
ENGINE_RECORD(FieldsLine, text, duration)
ENGINE_DERIVED_RECORD(FieldsCue, FieldsLine, priority)
ENGINE_FIELDS(FieldsAll, Component, flag, i32, i64, u32, f, d, s, speed, v2, v3, v4, q, color, curve, mask, ints, flags,
              lines, cue)
ENGINE_FIELDS(FieldsKeyCode, FieldsSolverBase, code)
ENGINE_FIELDS(FieldsSolverBase, Component, attempts, delay)
// State declared above its class's registration: the order of the two lines must not matter.
ENGINE_STATE(FieldsRig, anchor, turns)
ENGINE_FIELDS(FieldsRig, Component, speed, any, loose)
ENGINE_RECORD(FieldsHeard, text)
ENGINE_STATE(FieldsHeard, heard)
ENGINE_FIELDS(FieldsProgress, DataAsset, cues)
ENGINE_STATE(FieldsProgress, level)

namespace {

// Numbers compare with a tolerance; everything else exactly.
bool Near(const nlohmann::json& a, const nlohmann::json& b)
{
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-5;
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!Near(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        for (const auto& [k, v] : a.items())
            if (!b.contains(k) || !Near(v, b[k])) return false;
        return true;
    }
    return a == b;
}

class FieldRegistryTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        ProjectSettings::ResetToDefaults();
        Log::ClearRecord();
        all_ = Make("all")->AddComponent<FieldsAll>();
    }
    FieldsAll* all_ = nullptr;
};

// Each value goes in as a data file would give it and comes back out in readable form.
TEST_F(FieldRegistryTest, EveryCodecReadsAndWritesBack)
{
    using J = nlohmann::json;
    struct Case {
        const char* field;
        J in;
        J out;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {"flag", true, true},
        {"i32", -5, -5},
        {"i32", 3.0, 3}, // a whole number written with a decimal point
        {"i64", 9007199254740993LL, 9007199254740993LL},
        {"u32", 4294967295u, 4294967295u},
        {"f", 0.1, 0.1},
        {"d", 0.1, 0.1},
        {"s", "h\u00e9", "h\u00e9"},
        {"speed", "FAST", "FAST"},
        {"speed", 2, "SLOW"}, // a declared number is accepted too
        {"v2", J::array({1, 2}), J::array({1, 2})},
        {"v3", J::array({1, 2, 3}), J::array({1, 2, 3})},
        {"v4", J::array({1, 2, 3, 4}), J::array({1, 2, 3, 4})},
        {"q", J::array({0, 0, 0, 2}), J::array({0, 0, 0, 1})},
        {"q", J{{"euler", J::array({0, 90, 0})}}, J::array({0, h, 0, h})},
        {"color", J::array({1, 0.5, 0}), J::array({1, 0.5, 0, 1})},
        {"color", "#FF000080", J::array({1, 0, 0, 128 / 255.0})},
        {"curve", J{{"linear", J::array({0, 0, 1, 2})}}, J{{"keys", J::array({J::array({0, 0, 2, 2}), J::array({1, 2, 2, 2})})}}},
        {"curve", J{{"keys", J::array({J::array({1, 1}), J::array({0, 0, 1, 1})})}},
         J{{"keys", J::array({J::array({0, 0, 1, 1}), J::array({1, 1, 0, 0})})}}},
        {"mask", J::array({"Default", "Water"}), J::array({"Default", "Water"})},
        {"mask", 2, J::array({"TransparentFX"})},
        {"ints", J::array({1, 2, 3}), J::array({1, 2, 3})},
        {"flags", J::array({true, false}), J::array({true, false})},
        {"lines", J::array({J{{"text", "hi"}, {"duration", 1.5}}}), J::array({J{{"text", "hi"}, {"duration", 1.5}}})},
        {"cue", J{{"text", "x"}, {"priority", 2}}, J{{"text", "x"}, {"duration", 0}, {"priority", 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.in.dump());
        std::string reason;
        ASSERT_TRUE(WriteField(*all_, c.field, c.in, &reason)) << reason;
        J out;
        ASSERT_TRUE(ReadField(*all_, c.field, out, &reason)) << reason;
        EXPECT_TRUE(Near(out, c.out)) << out.dump();
    }
    EXPECT_EQ(all_->speed, FieldsHolder::SPEED::SLOW);
    EXPECT_EQ(all_->cue.text, "x");
    EXPECT_EQ(Log::ErrorCount(), 0);
}

TEST_F(FieldRegistryTest, ValuesThatDoNotFitAreRefusedWithTheReasonAndLeaveTheField)
{
    using J = nlohmann::json;
    struct Case {
        const char* field;
        J in;
        const char* message;
    };
    const Case cases[] = {
        {"flag", 1, "field \"flag\": expected true or false, got the number 1"},
        {"i32", 1.5, "field \"i32\": expected a whole number"},
        {"i32", 3000000000LL, "number 3000000000 is out of range for int32"},
        {"u32", -1, "number -1 is out of range for uint32"},
        {"s", 5, "field \"s\": expected a string"},
        {"speed", "MEDIUM", "unknown value \"MEDIUM\" (expected OFF, SLOW, FAST)"},
        {"speed", 3, "value 3 is not a value of FieldsHolder::SPEED"},
        {"v3", J::array({1, 2}), "expected [x, y, z]"},
        {"q", J::array({0, 0, 0, 0}), "is not a rotation"},
        {"color", "#GG0000", "is not a colour"},
        {"curve", J{{"cubic", J::array()}}, "field \"curve.cubic\": unknown curve form"},
        {"mask", J::array({"Lava"}), "unknown layer \"Lava\""},
        {"lines", J::array({J{{"txt", "a"}}}), "field \"lines[0].txt\": unknown field (FieldsLine has text, duration)"},
        {"ints", J::array({1, "two"}), "field \"ints[1]\": expected a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.in.dump());
        Log::ClearRecord();
        J before, after;
        ASSERT_TRUE(ReadField(*all_, c.field, before));
        EXPECT_FALSE(WriteField(*all_, c.field, c.in));
        EXPECT_EQ(Log::ErrorCount(), 1);
        EXPECT_TRUE(Log::Contains(c.message)) << (Log::RecentLines().empty() ? "" : Log::RecentLines().back());
        ASSERT_TRUE(ReadField(*all_, c.field, after));
        EXPECT_EQ(before, after);
    }
}

TEST_F(FieldRegistryTest, DerivedClassesInheritBaseFieldsBaseFirst)
{
    const TypeInfo* keyCode = TypeRegistry::FindByName("FieldsKeyCode");
    const TypeInfo* base = TypeRegistry::FindByName("FieldsSolverBase");
    ASSERT_NE(keyCode, nullptr);
    ASSERT_NE(base, nullptr);
    EXPECT_TRUE(base->isAbstract());
    EXPECT_FALSE(base->create);
    EXPECT_TRUE(keyCode->IsA(*base));
    EXPECT_FALSE(base->IsA(*keyCode));

    const auto fields = TypeRegistry::DescribeFields(*keyCode);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].name, "attempts");
    EXPECT_EQ(fields[0].typeName, "int32");
    EXPECT_EQ(fields[1].name, "delay");
    EXPECT_EQ(fields[1].typeName, "float");
    EXPECT_EQ(fields[2].name, "code");
    EXPECT_EQ(fields[2].typeName, "string");

    // Records inherit the same way; an unregistered subclass reads through its registered base.
    const auto cue = TypeRegistry::DescribeFields(*TypeRegistry::FindByName("FieldsCue"));
    ASSERT_EQ(cue.size(), 3u);
    EXPECT_EQ(cue[0].name, "text");
    EXPECT_EQ(cue[2].name, "priority");
    auto* variant = Make("variant")->AddComponent<FieldsKeyCodeVariant>();
    ASSERT_TRUE(WriteField(*variant, "attempts", 7));
    ASSERT_TRUE(WriteField(*variant, "code", "1234"));
    EXPECT_EQ(variant->attempts, 7);
    EXPECT_EQ(variant->code, "1234");
}

TEST_F(FieldRegistryTest, ListingFieldsNamesCodecTypesForTools)
{
    const auto fields = TypeRegistry::DescribeFields(*TypeRegistry::Find(typeid(FieldsAll)));
    std::map<std::string, std::string> types;
    for (const auto& f : fields) types[f.name] = f.typeName;
    EXPECT_EQ(types["speed"], "FieldsHolder::SPEED");
    EXPECT_EQ(types["lines"], "List<FieldsLine>");
    EXPECT_EQ(types["q"], "Quaternion");
    EXPECT_EQ(types["u32"], "uint32");
    EXPECT_EQ(TypeRegistry::FindByName("FieldsAll")->name, "FieldsAll");
    EXPECT_EQ(all_->typeName(), "FieldsAll");
}

// Every registration names its class's nearest registered base; a chain that skipped one (or
// named the wrong one) would disagree here with what the C++ classes say.
TEST_F(FieldRegistryTest, DeclaredBasesAgreeWithTheClassesOfEveryRegisteredType)
{
    const std::vector<const TypeInfo*> all = TypeRegistry::All();
    size_t checked = 0;
    for (const TypeInfo* type : all) {
        std::unique_ptr<Object> made;
        if (type->create) made = type->create();
        else if (type->createAsset) made = type->createAsset();
        if (!made) continue;
        ++checked;
        for (const TypeInfo* other : all) {
            if (other->kind == TypeKind::Record) continue;
            EXPECT_EQ(other->IsInstance(made.get()), type->IsA(*other)) << type->name << " and " << other->name;
        }
    }
    EXPECT_GT(checked, 40u);
    EXPECT_EQ(TypeRegistry::FindByName("BoxCollider")->base(), TypeRegistry::FindByName("Collider"));
    EXPECT_EQ(TypeRegistry::FindByName("Collider")->base(), nullptr);
    EXPECT_EQ(TypeRegistry::FindByName("FieldsProgress")->base(), TypeRegistry::FindByName("DataAsset"));
}

TEST_F(FieldRegistryTest, RunTimeStateIsReadAndCopiedButListedApart)
{
    const auto fields = TypeRegistry::DescribeFields(*TypeRegistry::Find(typeid(FieldsRig)));
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& f : fields) got.emplace_back(f.name, f.state);
    const std::vector<std::pair<std::string, bool>> want = {
        {"speed", false}, {"any", false}, {"loose", false}, {"anchor", true}, {"turns", true}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(TypeRegistry::Find(typeid(FieldsRig))->AuthoredFieldList(), "speed, any, loose");

    auto* rig = Make("rig")->AddComponent<FieldsRig>();
    rig->anchor = Vector3(1, 2, 3);
    rig->turns = 4;
    nlohmann::json v;
    ASSERT_TRUE(ReadObjectField(*rig->sceneObject(), "FieldsRig.anchor", v));
    EXPECT_EQ(v, nlohmann::json::array({1, 2, 3}));
    // A live copy is the object as it is now, state and all.
    SceneObject* copy = Instantiate(rig->sceneObject());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<FieldsRig>()->anchor, Vector3(1, 2, 3));
    EXPECT_EQ(copy->GetComponent<FieldsRig>()->turns, 4);
}

class FieldRegistryDataTest : public FieldRegistryTest {
protected:
    TestDataContent content_;
};

// Scenes, templates and assets (records inside them too) refuse state with one line each; the
// authored values around it still load.
TEST_F(FieldRegistryDataTest, DataFilesThatSetRunTimeStateAreRefusedFieldByField)
{
    enum class Reader { Scene, Template, Asset };
    struct Case {
        Reader reader;
        const char* file;
        std::vector<const char*> messages;
    };
    const Case cases[] = {
        {Reader::Scene,
         "registry/StateScene.json",
         {"registry/StateScene.json: object \"Rig\" component FieldsRig field \"anchor\": is run-time state and cannot be "
          "set from data",
          "registry/StateScene.json: object \"Rig\" component FieldsRig field \"turns\": is run-time state and cannot be "
          "set from data"}},
        {Reader::Template,
         "registry/StateTemplate.json",
         {"registry/StateTemplate.json: object \"StateTemplate\" component FieldsRig field \"turns\": is run-time state"}},
        {Reader::Asset,
         "registry/StateAsset.json",
         {"registry/StateAsset.json: asset FieldsProgress field \"level\": is run-time state",
          "registry/StateAsset.json: asset FieldsProgress field \"cues[1].heard\": is run-time state"}},
        {Reader::Scene,
         "registry/UnknownField.json",
         {"object \"Rig\" component FieldsRig field \"spede\": unknown field (FieldsRig has speed, any, loose)"}},
    };
    FieldsRig* fromScene = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Log::ClearRecord();
        switch (c.reader) {
        case Reader::Scene: {
            auto plan = SceneLoader::Prepare(c.file);
            ASSERT_NE(plan, nullptr);
            const auto roots = SceneLoader::BuildRoots(*plan, SceneManager::GetActiveScene().handle, {});
            ASSERT_EQ(roots.size(), 1u);
            if (!fromScene) fromScene = roots[0]->GetComponent<FieldsRig>();
            break;
        }
        case Reader::Template: ASSERT_NE(SceneLoader::PrepareTemplate(c.file), nullptr); break;
        case Reader::Asset: ASSERT_TRUE(AssetDatabase::Load<FieldsProgress>(c.file)); break;
        }
        EXPECT_EQ(Log::ErrorCount(), static_cast<int>(c.messages.size()));
        for (const char* m : c.messages) EXPECT_EQ(Log::CountContaining(m), 1) << m;
    }
    ASSERT_NE(fromScene, nullptr);
    EXPECT_EQ(fromScene->speed, 4.0f);
    EXPECT_EQ(fromScene->anchor, Vector3::zero);
    EXPECT_EQ(fromScene->turns, 0);
    const Ref<FieldsProgress> progress = AssetDatabase::Load<FieldsProgress>("registry/StateAsset.json");
    ASSERT_EQ(progress->cues.size(), 2u);
    EXPECT_EQ(progress->cues[1].text, "again");
    EXPECT_FALSE(progress->cues[1].heard);
    EXPECT_EQ(progress->level, 0);
}

// What a ref field takes follows the declared chains: Ref<Component> takes every component, and
// a field whose class was never registered says so rather than finding nothing that fits.
TEST_F(FieldRegistryDataTest, RefTargetsFollowTheDeclaredChains)
{
    auto plan = SceneLoader::Prepare("registry/RefTargets.json");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(Log::ErrorCount(), 1);
    EXPECT_EQ(Log::CountContaining("object \"Rig\" component FieldsRig field \"loose\": Ref<"), 1);
    EXPECT_EQ(Log::CountContaining("FieldsLoose is not a registered class"), 1);
    const auto roots = SceneLoader::BuildRoots(*plan, SceneManager::GetActiveScene().handle, {});
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->GetComponent<FieldsRig>()->any.get(), roots[1]->GetComponent<FieldsHolder>());

    const TypeInfo* holder = TypeRegistry::Find(typeid(FieldsHolder));
    const auto* anyComponent = dynamic_cast<const RefTarget*>(CodecFor<Ref<Component>>());
    const auto* keyCode = dynamic_cast<const RefTarget*>(CodecFor<Ref<FieldsSolverBase>>());
    ASSERT_TRUE(anyComponent && keyCode);
    EXPECT_TRUE(anyComponent->Accepts(*holder));
    EXPECT_FALSE(anyComponent->Accepts(*TypeRegistry::Find(typeid(FieldsProgress))));
    EXPECT_TRUE(keyCode->Accepts(*TypeRegistry::Find(typeid(FieldsKeyCode))));
    EXPECT_FALSE(keyCode->Accepts(*holder));
}

TEST_F(FieldRegistryTest, LayerTableComesFromProjectSettingsWithDefaults)
{
    EXPECT_EQ(LayerMask::NameToLayer("Water"), 4);
    EXPECT_EQ(LayerMask::NameToLayer("Camera Zoom Zone"), -1);
    ASSERT_TRUE(ProjectSettings::Load(std::string(THRESHOLD_TEST_DATA_DIR) + "/project.json"));
    EXPECT_EQ(LayerMask::NameToLayer("Camera Zoom Zone"), 8);
    EXPECT_EQ(LayerMask::LayerToName(8), "Camera Zoom Zone");
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    EXPECT_EQ(LayerMask::GetMask({"Default", "Camera Zoom Zone", "Nope"}), (1 << 0) | (1 << 8));
    EXPECT_TRUE(ProjectSettings::IsKnownTag("MainCamera"));
    EXPECT_FALSE(ProjectSettings::IsKnownTag("Respawn"));
    ProjectSettings::ResetToDefaults();
}

} // namespace
