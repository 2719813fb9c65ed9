#include <gtest/gtest.h>

#include <map>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimatedPropertyBinder.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Quaternion.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using namespace engine;

// Receives animation events by name.
class EventProbe : public Component {
public:
    void Blink() { calls.push_back("Blink@" + std::to_string(Time::frameCount)); }
    void Say(const AnimationEvent& e) { calls.push_back("Say " + e.stringParameter + " " + std::to_string(e.intParameter)); }
    std::vector<std::string> calls;
};
ENGINE_ANIMATION_EVENTS(EventProbe, Blink, Say)

class AnimatorTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Log::ClearRecord();
        robot_ = Make("robot");
        head_ = Make("Head", robot_);
        head_->transform().SetLocalPosition({0, 2, 0});
    }

    Animator* MakeAnimator(const std::string& json)
    {
        auto* a = robot_->AddComponent<Animator>();
        auto controller = AnimatorController::Parse(json, "test.json");
        EXPECT_TRUE(controller) << json;
        a->SetController(std::move(controller));
        return a;
    }
    Vector3 head() const { return head_->transform().localPosition(); }

    SceneObject* robot_ = nullptr;
    SceneObject* head_ = nullptr;
};

// A constant clip moving the head to x (and optionally y).
std::string Hold(float x, const char* extra = "")
{
    return R"({"tracks": [{"path": "Head", "property": "localPosition", "curves": [{"constant": [0, 1, )" + std::to_string(x) +
           R"(]}, {"constant": [0, 1, 2]}, {"constant": [0, 1, 0]}]}])" + extra + "}";
}

TEST_F(AnimatorTest, CurvesFromJsonAreHermiteAndClamped)
{
    // Unequal in and out tangents at the middle key: each segment uses its own side.
    Animator* a = MakeAnimator(R"({"layers": [{"states": [{"name": "S", "clip": {"length": 2, "tracks": [
        {"path": "Head", "property": "localPosition",
         "curves": [{"keys": [[0, 0, 0, 2], [1, 1, -3, 5], [2, 0, 0, 0]]}, {"constant": [0, 2, 2]}, {"linear": [0, 0, 2, 4]}]}]}}]}]})");
    const struct {
        float time;
        float x;
        float z;
    } cases[] = {{0.0f, 0.0f, 0.0f}, {0.5f, 1.125f, 1.0f}, {1.0f, 1.0f, 2.0f}, {1.5f, 1.125f, 3.0f}, {2.0f, 0.0f, 4.0f}, {5.0f, 0.0f, 4.0f}};
    for (const auto& c : cases) {
        a->Play("S", 0, c.time / 2.0f);
        a->Evaluate(0.0f);
        EXPECT_NEAR(head().x, c.x, 1e-5) << "t = " << c.time;
        EXPECT_NEAR(head().z, c.z, 1e-5) << "t = " << c.time;
    }
}

TEST_F(AnimatorTest, TriggerFiresOneTransitionOnce)
{
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "go", "type": "trigger"}],
        "clips": {"Idle": )" + Hold(0) + R"(, "Talk": )" + Hold(1) + R"(},
        "layers": [{"defaultState": "Idle", "states": [{"name": "Idle", "clip": "Idle"}, {"name": "Talk", "clip": "Talk"}],
                    "transitions": [{"from": "Idle", "to": "Talk", "conditions": [{"parameter": "go"}]},
                                    {"from": "Talk", "to": "Idle", "conditions": [{"parameter": "go"}]}]}]})");
    std::vector<std::string> entered;
    a->stateEntered.Add([&](int layer, const std::string& s) { entered.push_back(std::to_string(layer) + s); });
    Step(2);
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    a->SetTrigger("go");
    EXPECT_TRUE(a->GetBool("go"));
    Step();
    EXPECT_EQ(a->GetCurrentStateName(), "Talk");
    EXPECT_FALSE(a->GetBool("go")) << "spent by the transition it fired";
    EXPECT_FLOAT_EQ(head().x, 1.0f);
    Step(5);
    EXPECT_EQ(a->GetCurrentStateName(), "Talk") << "no bounce back on the same trigger";
    a->SetTrigger("go");
    a->ResetTrigger("go");
    Step();
    EXPECT_EQ(a->GetCurrentStateName(), "Talk");
    a->SetTrigger("go");
    Step();
    EXPECT_EQ(a->GetCurrentStateName(), "Idle");
    EXPECT_EQ(entered, (std::vector<std::string>{"0Talk", "0Idle"}));

    a->SetTrigger("nope");
    a->SetFloat("nope", 1);
    EXPECT_EQ(Log::CountContaining("Animator on \"robot\": no parameter \"nope\""), 1);
}

TEST_F(AnimatorTest, ExitTimeAndBlendedTransitions)
{
    Animator* a = MakeAnimator(R"({
        "parameters": [{"name": "ready", "type": "bool"}],
        "clips": {"Open": {"length": 0.5, "tracks": [{"path": "Head", "property": "localPosition",
                           "curves": [{"linear": [0, 0, 0.5, 1]}, {"constant": [0, 1, 2]}, {"constant": [0, 1, 0]}]}]},
                  "Wait": )" + Hold(1, R"(, "loop": true)") + R"(,
                  "Done": )" + Hold(3) + R"(},
        "layers": [{"states": [{"name": "Open", "clip": "Open"}, {"name": "Wait", "clip": "Wait"}, {"name": "Done", "clip": "Done"}],
                    "transitions": [{"from": "Open", "to": "Wait", "exitTime": 1},
                                    {"from": "Wait", "to": "Done", "exitTime": 0.5, "duration": 0.25,
                                     "conditions": [{"parameter": "ready"}]}]}]})");
    Step(29);
    EXPECT_EQ(a->GetCurrentStateName(), "Open");
    Step();
    EXPECT_EQ(a->GetCurrentStateName(), "Wait") << "leaves at the clip's end, 0.5 s in";

    a->SetBool("ready", true); // the loop's half-way mark is 30 frames into each 1 s round
    Step(29);
    EXPECT_FALSE(a->IsInTransition());
    Step();
    EXPECT_TRUE(a->IsInTransition());
    EXPECT_EQ(a->GetCurrentStateName(), "Wait");
    Step(7); // about half of the 0.25 s blend
    EXPECT_NEAR(head().x, 1.0f + 2.0f * (8.0f / 15.0f), 0.15f);
    Step(8);
    EXPECT_FALSE(a->IsInTransition());
    EXPECT_EQ(a->GetCurrentStateName(), "Done");
    EXPECT_FLOAT_EQ(head().x, 3.0f);
}

TEST_F(AnimatorTest, LayersOverrideByWeight)
{
    Animator* a = MakeAnimator(R"({
        "layers": [
          {"name": "Base", "states": [{"name": "Still", "clip": {"tracks": [
              {"path": "Head", "property": "localPosition", "curves": [{"constant": [0, 1, 0]}, {"constant": [0, 1, 2]}, {"constant": [0, 1, 0]}]},
              {"path": "", "property": "localEulerAngles", "curves": [{"constant": [0, 1, 0]}, {"constant": [0, 1, 0]}, {"constant": [0, 1, 0]}]}]}}]},
          {"name": "Happy", "weight": 0, "states": [{"name": "Up", "clip": {"tracks": [
              {"path": "Head", "property": "localPosition", "curves": [{"constant": [0, 1, 10]}, {"constant": [0, 1, 2]}, {"constant": [0, 1, 0]}]},
              {"path": "Head", "property": "localScale", "curves": [{"constant": [0, 1, 3]}, {"constant": [0, 1, 3]}, {"constant": [0, 1, 3]}]},
              {"path": "", "property": "localRotation", "curves": [{"constant": [0, 1, 0]}, {"constant": [0, 1, 0.70710678]},
                                                                   {"constant": [0, 1, 0]}, {"constant": [0, 1, 0.70710678]}]}]}}]}]})");
    const int happy = a->GetLayerIndex("Happy");
    ASSERT_EQ(happy, 1);
    const struct {
        float weight;
        float x;
        float scale;
        float yaw;
    } cases[] = {{0.0f, 0.0f, 1.0f, 0.0f}, {0.5f, 5.0f, 2.0f, 45.0f}, {1.0f, 10.0f, 3.0f, 90.0f}, {0.25f, 2.5f, 1.5f, 22.5f}};
    for (const auto& c : cases) {
        a->SetLayerWeight(happy, c.weight);
        EXPECT_FLOAT_EQ(a->GetLayerWeight(happy), c.weight);
        Step();
        EXPECT_NEAR(head().x, c.x, 1e-4) << "weight " << c.weight;
        // Scale is animated by the upper layer only: it blends from the rest value.
        EXPECT_NEAR(head_->transform().localScale().y, c.scale, 1e-4) << "weight " << c.weight;
        EXPECT_NEAR(robot_->transform().localEulerAngles().y, c.yaw, 1e-2) << "weight " << c.weight;
    }
    a->SetLayerWeight(0, 0.0f);
    EXPECT_EQ(a->GetLayerWeight(0), 1.0f) << "the base layer always plays in full";
}

TEST_F(AnimatorTest, StateSpeedFollowsItsParameter)
{
    const struct {
        float parameter;
        float animatorSpeed;
        float normalizedAfterHalfSecond;
    } cases[] = {{1.0f, 1.0f, 1.0f}, {0.5f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, {0.5f, 2.0f, 1.0f}};
    for (const auto& c : cases) {
        robot_->transform(); // one animator per case
        Animator* a = MakeAnimator(R"({"parameters": [{"name": "talkSpeed", "type": "float", "default": 1}],
            "layers": [{"states": [{"name": "Talk", "speed": 2, "speedParameter": "talkSpeed",
                                    "clip": )" + Hold(1, R"(, "length": 1, "loop": true)") + "}]}]}");
        a->SetFloat("talkSpeed", c.parameter);
        a->speed = c.animatorSpeed;
        a->Evaluate(0.5f);
        EXPECT_NEAR(a->GetCurrentStateNormalizedTime(), c.normalizedAfterHalfSecond, 1e-5)
            << "parameter " << c.parameter << " animator speed " << c.animatorSpeed;
        Destroy(a);
        Step();
    }
}

TEST_F(AnimatorTest, EventsCallNamedMethodsOnTheSameObject)
{
    auto* probe = robot_->AddComponent<EventProbe>();
    auto* elsewhere = head_->AddComponent<EventProbe>();
    MakeAnimator(R"({"layers": [{"states": [{"name": "Loop", "clip": {"length": 1, "loop": true,
        "events": [{"time": 0, "function": "Blink"}, {"time": 0.5, "function": "Say", "string": "hi", "int": 7},
                   {"time": 0.75, "function": "Vanish"}]}}]}]})");
    Step(60); // 1 s: the loop comes round once
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Blink@1", "Say hi 7", "Blink@60"}));
    EXPECT_TRUE(elsewhere->calls.empty());
    EXPECT_EQ(Log::CountContaining("no component takes the animation event \"Vanish\""), 1);
}

// Stands in for the renderer's material properties.
class FakeMaterials : public AnimatedPropertyBinder {
public:
    std::map<std::string, std::array<float, 4>> values; // "object/slot/property"
    static std::string Key(SceneObject& o, int slot, const std::string& p) { return o.name + "/" + std::to_string(slot) + "/" + p; }
    bool Read(SceneObject& o, int slot, const std::string& p, float* v, int count) override
    {
        auto it = values.find(Key(o, slot, p));
        if (it == values.end()) return false;
        std::copy(it->second.begin(), it->second.begin() + count, v);
        return true;
    }
    void Write(SceneObject& o, int slot, const std::string& p, const float* v, int count) override
    {
        std::copy(v, v + count, values[Key(o, slot, p)].begin());
    }
};

TEST_F(AnimatorTest, MaterialTracksGoThroughTheBinder)
{
    const std::string json = R"({"layers": [{"states": [{"name": "Glow", "clip": {"length": 1, "tracks": [
        {"path": "Head", "property": "material:_glowColor", "slot": 1,
         "curves": [{"linear": [0, 0, 1, 1]}, {"constant": [0, 1, 0.5]}, {"constant": [0, 1, 0]}, {"constant": [0, 1, 1]}]},
        {"path": "Head", "property": "material:_missing", "curves": [{"constant": [0, 1, 1]}]}]}}]}]})";
    AnimatedPropertyBinder::Register("material", nullptr); // as before any renderer exists
    MakeAnimator(json);
    Step();
    EXPECT_EQ(Log::CountContaining("nothing animates \"material:_glowColor\" (no \"material\" binder)"), 1);

    auto fake = std::make_shared<FakeMaterials>();
    fake->values["Head/1/_glowColor"] = {9, 9, 9, 9};
    AnimatedPropertyBinder::Register("material", fake);
    Destroy(robot_->GetComponent<Animator>());
    Step();
    MakeAnimator(json);
    Step(30);
    const auto& glow = fake->values["Head/1/_glowColor"];
    EXPECT_NEAR(glow[0], 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(glow[1], 0.5f);
    EXPECT_FLOAT_EQ(glow[3], 1.0f);
    EXPECT_EQ(fake->values.count("Head/0/_missing"), 0u);
    EXPECT_EQ(Log::CountContaining("\"Head\" has no material property \"_missing\" in slot 0"), 1);
    AnimatedPropertyBinder::Register("material", nullptr);
}

TEST_F(AnimatorTest, BadControllersAreNamedErrors)
{
    const struct {
        const char* json;
        const char* error;
        bool usable;
    } cases[] = {
        {R"({"layers": [)", "test.json: not valid JSON", false},
        {R"({"layers": []})", "test.json: no usable layers", false},
        {R"({"layers": [{"states": []}]})", "layers[0] field \"states\": a layer needs at least one state", false},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]}]})",
         "test.json: layers[0] field \"transitions[0].to\": no state \"B\"", true},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "x"}]}]}]})",
         "layers[0] field \"transitions[0].conditions[0].parameter\": no parameter \"x\"", true},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "Any", "to": "A"}]}]})",
         "layers[0] field \"transitions[0].conditions\": a transition with no conditions needs an exitTime", true},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"tracks": [{"path": "Head", "property": "colour", "curves": []}]}}]}]})",
         "layers[0] field \"states[0].clip.tracks[0].property\": expected localPosition", true},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"tracks": [{"property": "localScale", "curves": [{"constant": [0, 1, 1]}]}]}}]}]})",
         "layers[0] field \"states[0].clip.tracks[0].curves\": expected 3 curves for localScale", true},
        {R"({"layers": [{"states": [{"name": "A", "clip": {"tracks": [{"property": "localScale", "curves": [{"keys": 3}, {"constant": [0, 1, 1]}, {"constant": [0, 1, 1]}]}]}}]}]})",
         "test.json: layers[0] field \"states[0].clip.tracks[0].curves[0].keys\"", true},
        {R"({"layers": [{"states": [{"name": "A", "speedParameter": "fast"}]}], "parameters": [{"name": "fast", "type": "trigger"}]})",
         "layers[0] field \"states[0].speedParameter\": no float parameter \"fast\"", true},
        {R"({"layers": [{"states": [{"name": "A", "sped": 2}]}]})", "layers[0] field \"states[0].sped\": unknown field", true},
        {R"({"parameters": [{"name": "p", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0] (\"p\") field \"type\": expected \"float\", \"int\", \"bool\" or \"trigger\", got \"vector\"", true},
    };
    for (const auto& c : cases) {
        Log::ClearRecord();
        const auto controller = AnimatorController::Parse(c.json, "test.json");
        EXPECT_EQ(controller != nullptr, c.usable) << c.json;
        EXPECT_EQ(Log::CountContaining(c.error), 1) << c.json << "\nwanted: " << c.error;
    }
    // From content: a missing file is one error however many animators name it.
    TestDataContent content;
    Log::ClearRecord();
    for (int i = 0; i < 2; ++i) {
        auto* a = Make("a" + std::to_string(i))->AddComponent<Animator>();
        a->controller.path = "animations/none.json";
        a->Awake();
        EXPECT_EQ(a->runtimeController(), nullptr);
        Step();
    }
    EXPECT_EQ(Log::CountContaining("animations/none.json: file not found"), 1);
    AnimatorController::ClearCache();
}

// Scene data gives a controller by path or inline; an inline one is built once however many
// objects carry it, and its errors name the scene file and object.
TEST_F(AnimatorTest, ControllerFieldTakesAPathOrAnInlineObject)
{
    const TypeInfo* type = TypeRegistry::FindByName("Animator");
    ASSERT_TRUE(type);
    const FieldInfo* field = type->FindField("controller");
    ASSERT_TRUE(field);
    PrepareContext ctx;
    ctx.file = "scenes/Room.json";
    ctx.where = "object \"Robot\" component Animator";
    ctx.ResetField("controller");
    ApplyContext apply;

    const Json inlineController = Json::parse(R"({"layers": [{"states": [{"name": "Spin"}]}]})");
    Json canonical;
    ASSERT_TRUE(field->codec->Prepare(inlineController, canonical, ctx));
    Animator* a = nullptr;
    for (int i = 0; i < 2; ++i) {
        SceneObject* o = Make("robot" + std::to_string(i), nullptr, false);
        a = o->AddComponent<Animator>();
        field->codec->Apply(canonical, type->FieldAddress(*field, *a), apply);
        o->SetActive(true);
        ASSERT_TRUE(a->runtimeController());
        EXPECT_EQ(a->GetCurrentStateName(), "Spin");
    }
    EXPECT_EQ(AnimatorController::ParseShared(inlineController.dump(), "x").get(), a->runtimeController());

    Log::ClearRecord();
    // Bad entries are reported and left out; what remains still plays.
    EXPECT_TRUE(field->codec->Prepare(Json::parse(R"({"layers": [{"states": [{"name": "A", "speed": "fast"}]}], "parameters": 3})"), canonical, ctx));
    EXPECT_EQ(Log::CountContaining("scenes/Room.json: object \"Robot\" component Animator field \"controller\": controller field "
                                   "\"parameters\": expected a list"),
              1);
    EXPECT_EQ(Log::CountContaining("field \"states[0].speed\": expected a number, got the string \"fast\""), 1);
    EXPECT_FALSE(field->codec->Prepare(Json::parse(R"({"layers": []})"), canonical, ctx));
    EXPECT_EQ(Log::CountContaining("field \"controller\": the inline controller is unusable"), 1);
    EXPECT_FALSE(field->codec->Prepare(Json("animations/missing.json"), canonical, ctx));
    EXPECT_EQ(Log::CountContaining("field \"controller\": controller \"animations/missing.json\": file not found"), 1);
    EXPECT_FALSE(field->codec->Prepare(Json(7), canonical, ctx));
    AnimatorController::ClearCache();
}

} // namespace
} // namespace enginetest
