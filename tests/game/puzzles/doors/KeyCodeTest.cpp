#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/ContentRules.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/SceneLoader.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Instantiate.h"
#include "game/core/Configuration.h"
#include "game/physics/PhysicsObject.h"
#include "game/core/Constants.h"
#include "game/puzzles/doors/DoorPuzzleKeyCode.h"
#include "game/puzzles/doors/DoorPuzzleKeyCodeToggle.h"
#include "tests/engine/EngineFixture.h"
#include "tests/engine/TempDir.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/game/physics/PhysicsFixture.h"

using namespace engine;
using physicstest::FakeGesture;
using Edition = Configuration::DEMO_TYPE;

namespace {

constexpr int kConfirm = DoorPuzzleKeypad::kConfirmKey;
constexpr int kClear = DoorPuzzleKeypad::kClearKey;
const char* const kSounds[] = {"keypad_button", "keypad_wrong_code", "keypad_correct_code", "keypad_clear_code"};

// A keypad 1 m in front of a camera that looks along +z: a hinge already upright, the box facing
// the camera, twelve keys in a 4 x 3 grid in front of it, each with a label whose material lacks
// the label colour property (setting it must still be harmless).
class KeypadTest : public enginetest::AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        WriteTone("sounds/beep.wav", 0.05f);
        nlohmann::json groups = nlohmann::json::array();
        for (const char* s : kSounds) groups.push_back({{"name", s}, {"clips", {"sounds/beep.wav"}}});
        WriteText("audio/soundGroups.json", nlohmann::json{{"soundGroups", groups}}.dump());
        SceneObject* cameraObject = Make("Camera");
        cameraObject->tag = "MainCamera";
        cameraObject->transform().SetPosition({0, 0, -1});
        camera = cameraObject->AddComponent<Camera>();
        camera->nearClipPlane = 0.05f;
        labelMaterial = std::make_unique<Material>(Shader::Find("Highlight"));
    }

    template <class Lock> Lock* Keypad(Edition edition, const std::string& code = "5809", int listed = 12)
    {
        Configuration::InitializeForTesting(edition);
        SceneObject* root = Make("Keypad", nullptr, false);
        // As the templates hang it: a mount turned over so the hinge's tilt lifts the face, the
        // hinge upright, the box's forward towards the player (its up is up).
        SceneObject* mount = Make("Mount", root);
        mount->transform().SetLocalRotation(Quaternion::Euler(0, 0, 180));
        hinge = Make("Hinge", mount);
        hinge->transform().SetLocalRotation(Quaternion::Euler(0, 90, 90));
        SceneObject* boxObject = Make("Box", hinge);
        boxObject->transform().SetLocalRotation(Quaternion::Euler(90, 0, 90));
        boxObject->AddComponent<BoxCollider>()->size = {0.2f, 0.28f, 0.02f};
        box = boxObject->AddComponent<PhysicsObject>();
        box->canBeHeldByPlayer = false;
        box->canBeInteractedWithByPlayer = true;
        auto* lock = root->AddComponent<Lock>();
        lock->code = code;
        lock->keyCodeBox = box;
        lock->keyCodeHingeJoint = &hinge->transform();
        lock->buttonPressedAnimationDuration = 0.5f;
        lock->sound_buttonPressed = kSounds[0];
        lock->sound_wrongCodeInserted = kSounds[1];
        lock->sound_correctCodeInserted = kSounds[2];
        lock->sound_clearCode = kSounds[3];
        // Rows top to bottom: 1 2 3 / 4 5 6 / 7 8 9 / clear 0 confirm.
        const int layout[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, kClear, 0, kConfirm};
        // The keys rest at z 0 of a plate in front of the box, so the touch ray meets them first.
        SceneObject* plate = Make("Keys", boxObject);
        plate->transform().SetLocalPosition({0, 0, 0.016f});
        plate->transform().SetLocalRotation(Quaternion::Euler(0, 180, 0)); // keys travel into the door
        std::vector<SceneObject*> byIndex(12, nullptr);
        for (int slot = 0; slot < 12; ++slot) {
            SceneObject* key = Make("Key" + std::to_string(layout[slot]), plate);
            key->transform().SetLocalPosition({-0.06f + 0.06f * (slot % 3), 0.09f - 0.06f * (slot / 3), 0});
            key->AddComponent<BoxCollider>()->size = {0.05f, 0.05f, 0.01f};
            SceneObject* label = Make("Label", key);
            label->transform().SetLocalPosition({0, 0, -0.02f});
            label->AddComponent<MeshRenderer>()->SetSharedMaterial(labelMaterial.get());
            byIndex[static_cast<size_t>(layout[slot])] = key;
        }
        for (int k = 0; k < listed; ++k) lock->keyCodeButtons.push_back(byIndex[static_cast<size_t>(k)]);
        this->keys = byIndex;
        root->SetActive(true);
        Step();
        return lock;
    }

    // A touch-down on key `key` as the box's interaction would pass it on.
    void Tap(int key) { Tap(*box, *keys[static_cast<size_t>(key)]); }
    void Tap(PhysicsObject& on, const SceneObject& key)
    {
        FakeGesture gesture;
        const Vector3 at = camera->WorldToScreenPoint(key.transform().position());
        gesture.Force(GestureRecognizerState::Began, 1, {at.x, at.y});
        on.onPlayerInteractionBegin.Invoke(&gesture);
    }
    static void Type(DoorPuzzleKeypad& lock, const std::string& keys)
    {
        for (char c : keys) lock.PressKey(c == 'K' ? kConfirm : c == 'C' ? kClear : c - '0');
    }
    // The sounds played since the last call, as one letter each: b(utton), w(rong), c(orrect), x (clear).
    static std::string Sounds()
    {
        std::string out;
        for (const PlayRecord& r : AudioService::backend().played())
            out += r.group == kSounds[0] ? 'b' : r.group == kSounds[1] ? 'w' : r.group == kSounds[2] ? 'c' : 'x';
        AudioService::backend().ClearRecord();
        return out;
    }
    static std::string Entry(DoorPuzzleKeyCode& lock)
    {
        nlohmann::json value;
        EXPECT_TRUE(ReadField(lock, "currentCode", value));
        return value.is_null() ? "<unset>" : value.get<std::string>();
    }

    Camera* camera = nullptr;
    PhysicsObject* box = nullptr;
    SceneObject* hinge = nullptr;
    std::vector<SceneObject*> keys;
    std::unique_ptr<Material> labelMaterial;
};

TEST_F(KeypadTest, TheEntryFollowsTheCodeConfirmAndClear)
{
    // Keys: digits, K confirm, C clear.
    const struct Case {
        Edition edition;
        std::string typed;
        std::string sounds;
        std::string entry; // after the last key
        bool accepted;
    } cases[] = {
        {Edition::PUBLISHER_DOORS_ONLY, "5809", "bbbbc", "5809", true},          // no confirm needed
        {Edition::PUBLISHER_DOORS_ONLY, "5875809", "bbbbbbbc", "5809", true},    // 7 breaks the prefix silently
        {Edition::PUBLISHER_DOORS_ONLY, "58K", "bbw", "", false},                // a correct prefix is not the code
        {Edition::PUBLISHER_DOORS_ONLY, "58C", "bbx", "", false},
        {Edition::PUBLISHER_DOORS_ONLY, "58", "bb", "58", false},
        {Edition::PUBLISHER_DOORS_ONLY, "58091234K", "bbbbc", "5809", true},     // presses after acceptance ignored
        {Edition::PUBLISHER_FULL_DEMO, "1234", "bbbbc", "1234", true},           // a cleared code takes any four
        {Edition::PUBLISHER_FULL_DEMO, "123", "bbb", "123", false},
        {Edition::PUBLISHER_FULL_DEMO, "K", "w", "", false},                     // unset equals no code
        {Edition::PUBLISHER_FULL_DEMO, "KK", "wc", "", true},                    // but empty equals the cleared one
        {Edition::PUBLISHER_FULL_DEMO, "", "", "<unset>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed + (c.edition == Edition::PUBLISHER_DOORS_ONLY ? " doors-only" : " full"));
        auto* lock = Keypad<DoorPuzzleKeyCode>(c.edition);
        Sounds();
        Type(*lock, c.typed);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(Entry(*lock), c.entry);
        EXPECT_EQ(lock->correctCodeInput, c.accepted);
        Destroy(lock->sceneObject());
        Step();
    }
}

TEST_F(KeypadTest, TouchesOnTheBoxPressTheKeyUnderThemAndOnlyTheDoorsOnlyEditionShowsTheCode)
{
    for (Edition edition : {Edition::PUBLISHER_DOORS_ONLY, Edition::PUBLISHER_FULL_DEMO}) {
        SCOPED_TRACE(static_cast<int>(edition));
        Configuration::InitializeForTesting(edition);
        SceneObject* display = Make("SolutionCode", nullptr, false);
        SceneObject* highlight = Make("Highlight");
        auto* lock = Make("Probe", nullptr, false)->AddComponent<DoorPuzzleKeyCode>();
        lock->solutionCode = display;
        lock->keyCodeButtonsHighlight = {highlight};
        lock->sceneObject()->SetActive(true);
        Step();
        EXPECT_EQ(display->activeSelf(), edition == Edition::PUBLISHER_DOORS_ONLY);
        EXPECT_FALSE(highlight->activeSelf()); // until the spawn animation is done
        lock->PuzzleSpawnAnimationDone();
        Step();
        EXPECT_TRUE(highlight->activeSelf());
        Destroy(lock->sceneObject());
    }

    auto* lock = Keypad<DoorPuzzleKeyCode>(Edition::PUBLISHER_DOORS_ONLY, "5809");
    Tap(5);
    Tap(8);
    EXPECT_EQ(Entry(*lock), "58");
    // The box itself, between the keys, is no key.
    FakeGesture between;
    const Vector3 gap = camera->WorldToScreenPoint(box->transform().TransformPoint({-0.03f, 0.09f, 0}));
    between.Force(GestureRecognizerState::Began, 1, {gap.x, gap.y});
    box->onPlayerInteractionBegin.Invoke(&between);
    // The door's portal (a trigger) and the camera's zoom zones stand in front of every lock.
    const Vector3 eye = camera->transform().position(), pad = box->transform().position();
    SceneObject* portal = Make("Portal");
    portal->transform().SetPosition(Vector3::Lerp(eye, pad, 0.6f));
    auto* volume = portal->AddComponent<BoxCollider>();
    volume->size = {2, 2, 0.05f};
    volume->isTrigger = true;
    SceneObject* zone = Make("Zoom Zone");
    zone->layer = Constants::LAYERINDEX_CAMERA_ZOOM_ZONE;
    zone->transform().SetPosition(Vector3::Lerp(eye, pad, 0.4f));
    zone->AddComponent<BoxCollider>()->size = {2, 2, 0.05f};
    Step();
    Tap(0);
    Tap(9);
    EXPECT_TRUE(lock->correctCodeInput);
    EXPECT_EQ(Entry(*lock), "5809");
}

TEST_F(KeypadTest, SolvedTheFrameAfterAcceptanceWhileTheHingeSwingsOn)
{
    auto* lock = Keypad<DoorPuzzleKeyCode>(Edition::PUBLISHER_DOORS_ONLY);
    lock->timeAfterCodeInputToDoorOpening = 2.0f;
    const Quaternion upright = Quaternion::Euler(0, 90, 90);
    hinge->transform().SetLocalRotation(Quaternion::Euler(0, 90, 40)); // tilted towards a player
    Type(*lock, "5809");
    EXPECT_FALSE(lock->IsSolved());
    Step(1, 0.1f);
    EXPECT_TRUE(lock->IsSolved());
    EXPECT_NEAR(Quaternion::Angle(hinge->transform().localRotation(), upright), 50.0f * 0.95f, 0.5f); // 1/20 of the way
    Step(18, 0.1f); // 1.9 s: still swinging
    EXPECT_FALSE(lock->stopActivating);
    hinge->transform().SetLocalRotation(Quaternion::Euler(0, 90, 80));
    Step(1, 0.1f);
    EXPECT_LT(Quaternion::Angle(hinge->transform().localRotation(), upright), 0.5f); // 2 s: there
    Step(1, 0.1f);
    EXPECT_TRUE(lock->stopActivating);
    EXPECT_LT(Quaternion::Angle(hinge->transform().localRotation(), Quaternion::Euler(0, 90, 90)), 0.01f);
}

TEST_F(KeypadTest, EachLabelKeepsOneMaterialAndARepressRestartsTheKey)
{
    auto* lock = Keypad<DoorPuzzleKeyCode>(Edition::PUBLISHER_DOORS_ONLY);
    Material* first = lock->LabelMaterial(5);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, labelMaterial.get()); // the label's own copy, not the shared one
    EXPECT_NE(first, lock->LabelMaterial(8));
    Transform& key = keys[5]->transform();
    lock->buttonPressedAnimationDuration = 1.0f;
    lock->PressKey(5);
    Step(6, 0.05f); // at the curve's peak: the key is in, the label dark
    EXPECT_GT(key.localPosition().z, 0.005f);
    EXPECT_LT(first->GetColor(DoorPuzzleKeypad::kLabelColorProperty).r, 0.5f);
    // A short second press takes over: once it is done the key is out and its label lit,
    // though the first press would still hold it in.
    lock->buttonPressedAnimationDuration = 0.05f;
    lock->PressKey(5);
    EXPECT_EQ(lock->LabelMaterial(5), first);
    Step(2, 0.05f);
    EXPECT_NEAR(key.localPosition().z, 0.0f, 1e-4f);
    EXPECT_NEAR(first->GetColor(DoorPuzzleKeypad::kLabelColorProperty).r, 1.0f, 1e-3f);
    EXPECT_EQ(lock->LabelMaterial(5), first);
}

TEST_F(KeypadTest, AShortKeyListOrAKeyWithoutLabelIsSkipped)
{
    auto* lock = Keypad<DoorPuzzleKeyCode>(Edition::PUBLISHER_DOORS_ONLY, "5809", 9); // no key 9, confirm, clear
    lock->keyCodeButtons[7] = nullptr;
    Destroy(keys[5]->transform().GetChild(0)->sceneObject());
    Step();
    Type(*lock, "58079KC");
    Step(20, 0.05f);
    EXPECT_EQ(Entry(*lock), "580");
    EXPECT_EQ(lock->LabelMaterial(5), nullptr);
}

TEST_F(KeypadTest, TheToggleKeypadWantsTheSetOfTheCodesDigits)
{
    const struct Case {
        std::string code, typed, sounds;
        bool accepted;
    } cases[] = {
        {"5585", "58K", "bbc", true},  // each distinct digit once
        {"5585", "85K", "bbc", true},  // in any order
        {"5585", "585K", "bbbw", false}, // 5 toggled off again
        {"5585", "581K", "bbbw", false}, // one digit too many
        {"5809", "5809K", "bbbbc", true},
        {"5809", "580C9K", "bbbxbw", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code + " " + c.typed);
        auto* lock = Keypad<DoorPuzzleKeyCodeToggle>(Edition::PUBLISHER_FULL_DEMO, c.code);
        EXPECT_EQ(lock->code, c.code); // the toggle keypad keeps its code in every edition
        Sounds();
        Type(*lock, c.typed);
        EXPECT_EQ(Sounds(), c.sounds);
        EXPECT_EQ(lock->correctCodeInput, c.accepted);
        if (!c.accepted) EXPECT_EQ(lock->currentInputToggle, std::vector<bool>(10, false));
        Destroy(lock->sceneObject());
        Step();
    }
}

TEST_F(KeypadTest, ToggleLabelsLightAndDarkenOnTheirOwnMaterial)
{
    auto* lock = Keypad<DoorPuzzleKeyCodeToggle>(Edition::PUBLISHER_FULL_DEMO, "58");
    Material* five = lock->LabelMaterial(5);
    ASSERT_NE(five, nullptr);
    EXPECT_NEAR(five->GetColor(DoorPuzzleKeypad::kLabelColorProperty).r, 0.0f, 1e-3f); // off from the start
    lock->PressKey(5);
    Step(3, 0.1f);
    lock->PressKey(1);
    Step(12, 0.1f);
    EXPECT_NEAR(five->GetColor(DoorPuzzleKeypad::kLabelColorProperty).r, 1.0f, 1e-3f);
    lock->PressKey(kConfirm); // 1 is lit too: all go dark
    Step(12, 0.1f);
    EXPECT_NEAR(five->GetColor(DoorPuzzleKeypad::kLabelColorProperty).r, 0.0f, 1e-3f);
    EXPECT_EQ(lock->LabelMaterial(5), five);
}

TEST_F(KeypadTest, TheBoxTiltsTowardsAPlayerWhoLooksAtIt)
{
    // The templates' hang settles the face half-way towards the player's eye: upright for an eye
    // level with the box, lifted by half the elevation of one above it.
    for (auto* lock : std::initializer_list<DoorPuzzleKeypad*>{Keypad<DoorPuzzleKeyCodeToggle>(Edition::PUBLISHER_FULL_DEMO),
                                                               Keypad<DoorPuzzleKeyCode>(Edition::PUBLISHER_FULL_DEMO)}) {
        SCOPED_TRACE(lock->typeName());
        for (float elevation : {0.0f, 20.0f, 40.0f}) {
            SCOPED_TRACE(elevation);
            const float e = elevation * Mathf::Deg2Rad;
            camera->transform().SetPosition({0, std::sin(e), -std::cos(e)});
            lock->keyCodeBox->onPlayerHighlightBegin.Invoke();
            Step(60, 0.1f);
            const Vector3 face = lock->keyCodeBox->transform().forward(); // the box's forward faces the player
            EXPECT_NEAR(face.y, std::sin(e / 2), 0.03f);
            EXPECT_LT(face.z, 0.0f);
        }
        lock->keyCodeBox->onPlayerHighlightEnd.Invoke();
        EXPECT_FALSE(lock->isLookedAt);
        Step(60, 0.1f);
        EXPECT_LT(Quaternion::Angle(hinge->transform().localRotation(), Quaternion::Euler(0, 90, 90)), 0.01f);
        Destroy(lock->sceneObject());
        Step();
    }
}

TEST_F(KeypadTest, TheTemplatesTakeTouchesOnTheirKeysAndPressThemIntoTheDoor)
{
    Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    Configuration::InitializeForTesting(Edition::PUBLISHER_DOORS_ONLY);
    camera->transform().SetPosition({0, 1.35f, -0.5f});
    camera->transform().LookAt({0, 1.2f, 0});
    for (const char* path : {"templates/doors/locks/KeyCode.json", "templates/doors/locks/KeyCodeToggle.json"}) {
        SCOPED_TRACE(path);
        const Ref<ObjectTemplate> asset = AssetDatabase::LoadTemplate(path);
        ASSERT_TRUE(asset);
        SceneObject* root = Instantiate(asset);
        root->transform().SetPosition({0, 1.2f, 0});
        auto* lock = root->GetComponent<DoorPuzzleKeypad>();
        ASSERT_NE(lock, nullptr);
        Step();
        PhysicsObject& pad = *lock->keyCodeBox;
        EXPECT_TRUE(pad.IsFacingObject());
        const bool toggle = dynamic_cast<DoorPuzzleKeyCodeToggle*>(lock) != nullptr;
        for (int k = 0; k < 12; ++k) { // the labels are the keys' text, not their caps
            const TextMesh* text = lock->keyCodeButtons[static_cast<size_t>(k)]->GetComponentInChildren<TextMesh>();
            ASSERT_NE(text, nullptr) << k;
            EXPECT_EQ(lock->LabelMaterial(k), text->GetComponent<MeshRenderer>()->material()) << k;
        }
        const SceneObject& zero = *lock->keyCodeButtons[0];
        const float restZ = zero.transform().position().z;
        for (int k : {5, 8, 0}) Tap(pad, *lock->keyCodeButtons[static_cast<size_t>(k)]);
        Step(8, 0.02f);
        EXPECT_GT(zero.transform().position().z, restZ + 0.01f) << "a pressed key moves away from the player";
        Tap(pad, *lock->keyCodeButtons[9]);
        if (toggle) Tap(pad, *lock->keyCodeButtons[DoorPuzzleKeypad::kConfirmKey]);
        EXPECT_TRUE(lock->correctCodeInput);
        if (auto* keypad = dynamic_cast<DoorPuzzleKeyCode*>(lock)) {
            EXPECT_TRUE(keypad->solutionCode->activeSelf());
            const TextMesh* shown = keypad->solutionCode->GetComponentInChildren<TextMesh>(true);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->text, "5809");
        }
        EXPECT_EQ(lock->keyCodeButtons[DoorPuzzleKeypad::kConfirmKey]->GetComponentInChildren<TextMesh>()->text, "OK");
        Destroy(root);
        Step();
    }
}

TEST_F(KeypadTest, TheContentCheckRejectsAShortKeyListAndKeysWithoutLabels)
{
    enginetest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "templates");
    nlohmann::json keysJson = nlohmann::json::array(), children = nlohmann::json::array(), list = nlohmann::json::array();
    for (int k = 0; k < 12; ++k) {
        nlohmann::json key = {{"id", "k" + std::to_string(k)}, {"name", "Key" + std::to_string(k)}};
        if (k != 3) key["children"] = {{{"name", "Label"}, {"components", {{{"type", "MeshRenderer"}}}}}};
        children.push_back(key);
        list.push_back({{"ref", "k" + std::to_string(k)}});
    }
    nlohmann::json shortList = list;
    shortList.erase(shortList.begin() + 11);
    const nlohmann::json file = {{"name", "Keypads"},
                                 {"children",
                                  {{{"name", "Full"}, {"components", {{{"type", "DoorPuzzleKeyCode"}, {"keyCodeButtons", list}}}}},
                                   {{"name", "Short"}, {"components", {{{"type", "DoorPuzzleKeyCodeToggle"}, {"keyCodeButtons", shortList}}}}},
                                   {{"name", "Keys"}, {"children", children}}}}};
    std::ofstream(dir / "templates/Keypads.json") << file.dump();
    Content::SetRoot(dir.str());
    const auto plan = SceneLoader::PrepareTemplate("templates/Keypads.json");
    ASSERT_NE(plan, nullptr);
    Log::ClearRecord();
    EXPECT_EQ(ContentRules::Check(*plan), 2); // Full: key 3 without label; Short: 11 keys
    EXPECT_TRUE(Log::Contains("Keypads/Full"));
    EXPECT_TRUE(Log::Contains("(\"Key3\") has no child with a renderer"));
    EXPECT_TRUE(Log::Contains("lists 11 keys"));
}

} // namespace
