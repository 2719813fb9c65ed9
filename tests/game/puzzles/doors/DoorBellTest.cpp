#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/render/Camera.h"
#include "engine/scene/Instantiate.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/PuzzleManagerDoor.h"
#include "game/puzzles/doors/DoorPuzzleDoorBell.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/game/physics/PhysicsFixture.h"

using namespace engine;
using physicstest::FakeGesture;

namespace {

// Bells on one door, each a lock with its touchable bell and the button that moves in.
class DoorBellTest : public enginetest::AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        WriteTone("sounds/ding.wav", 0.2f);
        WriteTone("sounds/buzz.wav", 0.2f);
        WriteText("audio/soundGroups.json", R"({"soundGroups": [
            {"name": "ding", "clips": ["sounds/ding.wav"]}, {"name": "buzz", "clips": ["sounds/buzz.wav"]}]})");
    }

    DoorPuzzleDoorBell* Bell(const std::string& name, SceneObject* parent)
    {
        SceneObject* lock = Make(name, parent);
        auto* bell = lock->AddComponent<DoorPuzzleDoorBell>();
        SceneObject* part = Make("Bell", lock);
        auto* touch = part->AddComponent<PhysicsObject>();
        touch->canBeHeldByPlayer = false;
        touch->canBeInteractedWithByPlayer = true;
        bell->doorBell = touch;
        bell->bellButton = &Make("Button", part)->transform();
        bell->sound_BellPressed = "ding";
        bell->sound_BellFailed = "buzz";
        bells[name] = bell;
        return bell;
    }

    // A door whose bells must be pressed in the order of `names`.
    PuzzleManagerDoor* Door(const std::vector<std::string>& names)
    {
        SceneObject* root = Make("Door", nullptr, false);
        for (const std::string& n : names) Bell(n, root);
        door = root->AddComponent<PuzzleManagerDoor>();
        door->openingAnimationType = PuzzleManagerDoor::DOOR_OPENING_ANIMATION_TYPE::NoAnimation;
        for (const std::string& n : names) door->enforceSolveOrder.emplace_back(bells[n]);
        root->SetActive(true);
        Step(); // the locks hook their parts
        return door;
    }

    void Press(DoorPuzzleDoorBell* bell)
    {
        FakeGesture touch;
        touch.Force(GestureRecognizerState::Began);
        bell->doorBell->SetInteractedWithByPlayer(&touch);
    }
    // Steps `seconds` while the play space would poll the door.
    void Wait(float seconds)
    {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) {
            if (door) door->CalculateAllPuzzlesSolved();
            Step();
        }
    }
    static int Plays(std::string_view group)
    {
        int n = 0;
        for (const PlayRecord& r : AudioService::backend().played()) {
            if (r.group != group) continue;
            EXPECT_EQ(r.spatialBlend, 0.0f) << group << ": a bell sounds without position";
            ++n;
        }
        return n;
    }
    static float ButtonZ(const DoorPuzzleDoorBell* bell) { return bell->bellButton->localPosition().z; }

    std::map<std::string, DoorPuzzleDoorBell*> bells;
    PuzzleManagerDoor* door = nullptr;
};

TEST_F(DoorBellTest, PressesAgainstTheDoorsOrder)
{
    // A step is a bell's name (a press) or a wait in seconds.
    const struct Case {
        const char* what;
        std::vector<std::string> steps;
        std::string touched, solved; // bells, in order of the door
        int nextIndex, dings, buzzes;
        bool opened;
    } cases[] = {
        {"in order, each waiting its 2 s", {"A", "2.05", "B", "2.05", "C", "2.05"}, "ABC", "ABC", 3, 3, 0, true},
        {"in order, quickly: solved only 2 s after each", {"A", "B", "C", "1.9"}, "ABC", "", 3, 3, 0, false},
        {"the second first", {"B", "1.2"}, "", "", 0, 0, 1, false},
        {"a wrong press after the first undoes it", {"A", "2.05", "C", "1.2"}, "", "", 0, 1, 1, false},
        {"the first again while touched does nothing", {"A", "0.5", "A", "A"}, "A", "", 1, 1, 0, false},
        {"after a wrong press the order starts again", {"A", "C", "1.2", "A", "B", "C", "2.05"}, "ABC", "ABC", 3, 4, 1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (door) Destroy(door->sceneObject());
        Step();
        AudioService::backend().ClearRecord();
        bells.clear();
        Door({"A", "B", "C"});
        for (const std::string& step : c.steps) {
            if (bells.count(step)) Press(bells[step]);
            else Wait(std::stof(step));
        }
        std::string touched, solved;
        for (const char* n : {"A", "B", "C"}) {
            if (bells[n]->isTouched) touched += n;
            if (bells[n]->IsSolved()) solved += n;
        }
        EXPECT_EQ(touched, c.touched);
        EXPECT_EQ(solved, c.solved);
        EXPECT_EQ(door->nextEnforcedSolveIndex, c.nextIndex);
        EXPECT_EQ(Plays("ding"), c.dings);
        EXPECT_EQ(Plays("buzz"), c.buzzes);
        Wait(0.05f);
        EXPECT_EQ(door->doorOpened, c.opened);
        // Every bell not waiting out its press takes a tap again once its feedback is over.
        for (const char* n : {"A", "B", "C"})
            EXPECT_EQ(bells[n]->doorBell->canBeInteractedWithByPlayer, !bells[n]->isTouched) << n;
    }
}

TEST_F(DoorBellTest, ARefusedPressTravelsInAndOutAndAResetPutsAStoppedButtonBack)
{
    Door({"A", "B", "C"});
    DoorPuzzleDoorBell* a = bells["A"];
    DoorPuzzleDoorBell* b = bells["B"];
    Press(b);
    Wait(0.5f);
    EXPECT_LT(ButtonZ(b), -0.014f) << "half-way through the travel the button is fully in";
    Wait(0.6f);
    EXPECT_NEAR(ButtonZ(b), 0.0f, 1e-4f);
    EXPECT_TRUE(b->doorBell->canBeInteractedWithByPlayer);

    Press(a);
    Wait(0.3f);
    ASSERT_LT(ButtonZ(a), -0.005f);
    Press(bells["C"]);
    EXPECT_FALSE(a->isTouched) << "C out of order undid A";
    EXPECT_EQ(ButtonZ(a), 0.0f) << "A's stopped press does not leave its button stuck in";
    Wait(0.1f);
    EXPECT_EQ(ButtonZ(a), 0.0f) << "nor does its travel go on";
}

TEST_F(DoorBellTest, AnAcceptedPressPlaysOutItsTravelAndEndsAnEarlierRefusedPress)
{
    Door({"A", "B"});
    DoorPuzzleDoorBell* a = bells["A"];
    DoorPuzzleDoorBell* b = bells["B"];
    // Linear travel that stays in, so a travel cut short shows in the button's place.
    b->buttonAnimationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    Press(b); // refused: its travel and the reset after it run on B
    Wait(0.2f);
    Press(a);
    Wait(0.2f);
    Press(b); // accepted now
    ASSERT_TRUE(b->isTouched);
    // The refused press would have reset B 1 s after it began, cutting this travel short.
    Wait(1.2f);
    EXPECT_NEAR(ButtonZ(b), -PuzzleSolverDoor::kButtonTravel, 1e-4f);
    EXPECT_TRUE(b->isTouched);
    EXPECT_FALSE(b->doorBell->canBeInteractedWithByPlayer) << "the earlier refusal's reset never ran";
    Wait(0.85f);
    EXPECT_TRUE(b->IsSolved());
}

TEST_F(DoorBellTest, ABellWithoutADoorManagerSolvesTwoSecondsAfterItsPress)
{
    DoorPuzzleDoorBell* bell = Bell("Lone", nullptr);
    Step();
    Press(bell);
    EXPECT_TRUE(bell->isTouched);
    EXPECT_EQ(Plays("ding"), 1);
    Wait(1.95f);
    EXPECT_FALSE(bell->IsSolved());
    Wait(0.1f);
    EXPECT_TRUE(bell->IsSolved());

    // The door manager, or another lock's reset list, brings it back to idle.
    bell->ResetPuzzle();
    EXPECT_FALSE(bell->IsSolved());
    EXPECT_FALSE(bell->isTouched);
    EXPECT_EQ(bell->doorOpeningTimer, 0.0f);
    Wait(0.6f);
    EXPECT_TRUE(bell->doorBell->canBeInteractedWithByPlayer);
}

TEST_F(DoorBellTest, TheTemplatesBellFacesThePlayerAndItsButtonGoesIntoTheDoor)
{
    Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    SceneObject* eye = Make("Camera");
    eye->tag = "MainCamera";
    eye->transform().SetPosition({0, 1.3f, 0});
    eye->AddComponent<Camera>();
    SceneObject* root = Instantiate(AssetDatabase::LoadTemplate("templates/doors/locks/DoorBell.json"), {0, 1.3f, 1},
                                    Quaternion::identity);
    ASSERT_NE(root, nullptr);
    auto* bell = root->GetComponent<DoorPuzzleDoorBell>();
    ASSERT_TRUE(bell && bell->doorBell && bell->bellButton);
    Step();
    EXPECT_TRUE(bell->doorBell->IsFacingObject());
    EXPECT_TRUE(bell->doorBell->canBeInteractedWithByPlayer);
    const float rest = bell->bellButton->position().z;
    Press(bell);
    Wait(0.4f);
    EXPECT_NEAR(bell->bellButton->position().z, rest + PuzzleSolverDoor::kButtonTravel, 1e-3f);
    Wait(1.7f);
    EXPECT_TRUE(bell->IsSolved());
    EXPECT_NEAR(bell->bellButton->position().z, rest, 1e-4f);
}

} // namespace
