#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Transform.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Instantiate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/doors/DoorPuzzleHandleFallsOff.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/engine/math/MathTestUtil.h"
#include "tests/game/physics/PhysicsFixture.h"
#include "tests/game/puzzles/PuzzleFixture.h"
#include "tests/game/puzzles/doors/DoorLockFixture.h"

using namespace engine;
using S = GestureRecognizerState;

namespace {

::testing::AssertionResult Near(Quaternion seen, Quaternion expected)
{
    const float angle = Quaternion::Angle(seen, expected);
    if (angle < 0.1f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations " << angle << " degrees apart";
}

// A camera 1 m up at the origin looking along +z at a door 1 m ahead, whose falling handle (a
// lever pointing right, towards the hinge) covers the button behind it.
class HandleFallsOffTest : public enginetest::AudioTest, protected locktest::LockTouch {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        for (const char* n : {"crack", "click", "grab", "release"}) WriteTone(std::string("sounds/") + n + ".wav", 0.1f);
        WriteText("audio/soundGroups.json", R"({"soundGroups": [
            {"name": "crack", "clips": ["sounds/crack.wav"]}, {"name": "click", "clips": ["sounds/click.wav"]},
            {"name": "grab", "clips": ["sounds/grab.wav"]}, {"name": "release", "clips": ["sounds/release.wav"]}]})");
        PlaceCamera(*Make("Camera"));
    }

    // The lock under `depth` parents (0: at the scene root; 2: on the door's pivot, as placed).
    DoorPuzzleHandleFallsOff* Lock(int depth = 2)
    {
        SceneObject* door = depth > 0 ? Make("Door", nullptr, false) : nullptr;
        if (door) door->transform().SetPosition({0.2f, 0, 1});
        SceneObject* pivot = depth > 1 ? Make("Pivot", door) : nullptr;
        if (pivot) pivot->transform().SetLocalPosition({-0.1f, 0, 0});
        SceneObject* root = Make("HandleFallsOff", pivot ? pivot : door, depth > 0);
        if (!door) root->SetActive(false);
        root->transform().SetPosition({0, 1, 1});
        lock = root->AddComponent<DoorPuzzleHandleFallsOff>();
        lock->sound_HandleRemoved = "crack";
        lock->sound_ButtonPressed = "click";
        lock->sound_HandleGrabbed = "grab";
        lock->sound_HandleReleased = "release";

        // Parts face the player on their -z side from a mount turned about y.
        SceneObject* mount = Make("HandleMount", root);
        mount->transform().SetLocalEulerAngles({0, 180, 0});
        SceneObject* h = Make("Handle", mount);
        auto* box = h->AddComponent<BoxCollider>();
        box->center = {-0.07f, 0, 0};
        box->size = {0.15f, 0.03f, 0.03f};
        h->AddComponent<Rigidbody>()->isKinematic = true;
        handle = h->AddComponent<PhysicsObject>();
        handle->canBeHeldByPlayer = false;
        handle->canBeInteractedWithByPlayer = true;
        lock->doorHandle = handle;

        SceneObject* plate = Make("ButtonMount", root);
        plate->transform().SetLocalPosition({0, 0, 0.03f});
        plate->transform().SetLocalEulerAngles({0, 180, 0});
        plate->AddComponent<BoxCollider>()->size = {0.04f, 0.04f, 0.01f};
        button = plate->AddComponent<PhysicsObject>();
        button->canBeHeldByPlayer = false;
        lock->doorButton = button;
        lock->buttonTransform = &Make("Button", plate)->transform();

        (door ? door : root)->SetActive(true);
        Step();
        return lock;
    }

    // A touch on the handle dragged `down` metres on its plane, in steps, as the interaction
    // raises it; lifted unless `hold`.
    void Drag(float down, bool hold = false)
    {
        const Vector3 from = handle->transform().position(), to = from + Vector3{0, -down, 0};
        LockTouch::Drag(*handle, from, to, 10);
        if (!hold) Touch(*handle, S::Ended, to);
    }
    void PressButton() { Touch(*button, S::Began, button->transform().position()); }
    static int Plays(std::string_view group)
    {
        int n = 0;
        for (const PlayRecord& r : AudioService::backend().played()) n += r.group == group;
        return n;
    }
    float HandleAngle() const { return handle->transform().localEulerAngles().z; }
    float ButtonZ() const { return lock->buttonTransform->localPosition().z; }

    DoorPuzzleHandleFallsOff* lock = nullptr;
    PhysicsObject* handle = nullptr;
    PhysicsObject* button = nullptr;
};

TEST_F(HandleFallsOffTest, PulledDownItBreaksOffOnceAndFallsTowardsThePlayer)
{
    Lock();
    Transform* door = handle->transform().parent()->parent()->parent()->parent();
    ASSERT_EQ(door->name(), "Door");

    // Covered by the handle, the button does nothing, whatever its flag says.
    button->canBeInteractedWithByPlayer = true;
    PressButton();
    Step(10);
    EXPECT_EQ(ButtonZ(), 0.0f);
    EXPECT_EQ(Plays("click"), 0);
    button->canBeInteractedWithByPlayer = false;

    Drag(0.05f, true);
    EXPECT_NEAR(HandleAngle(), 22.5f, 0.1f) << "450° a metre";
    EXPECT_FALSE(lock->handleRemoved);
    gesture.Force(S::Executing, 1, ScreenOf(Vector3{0, 0.9f, 1}));
    const Vector3 at = handle->transform().position();
    handle->SetInteractedWithByPlayer(&gesture);
    ASSERT_TRUE(lock->handleRemoved);
    EXPECT_FALSE(lock->IsSolved()) << "breaking off is not the solve";
    EXPECT_EQ(Plays("crack"), 1);

    // Off the door, where it was, turned down on the player's side of the lever.
    EXPECT_EQ(handle->transform().parent(), door);
    EXPECT_TRUE(engine::test::Near(handle->transform().position(), at, 1e-4f));
    const Quaternion turned = handle->transform().rotation();
    EXPECT_TRUE(Near(turned, Quaternion::Euler(0, 180, 45)));
    EXPECT_LT((turned * Vector3{-0.15f, 0, 0}).y, -0.05f) << "the lever's end went down";
    // Let go, no longer touchable or draggable, falling towards the player.
    EXPECT_FALSE(handle->objectHeldByPlayer);
    EXPECT_FALSE(handle->canBeInteractedWithByPlayer);
    EXPECT_FALSE(lock->canBeInteractedWith);
    EXPECT_TRUE(button->canBeInteractedWithByPlayer);
    Rigidbody* body = handle->GetRigidbody();
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_TRUE(engine::test::Near(body->velocity(), {0, 0, -2}, 1e-3f));

    // More drag, the lift and the frames after it neither turn it back nor break it again.
    gesture.Force(S::Executing, 1, ScreenOf(Vector3{0, 0.8f, 1}));
    handle->SetInteractedWithByPlayer(&gesture);
    gesture.Force(S::Ended, 1, ScreenOf(Vector3{0, 0.8f, 1}));
    handle->SetInteractedWithByPlayer(&gesture);
    Step(20);
    EXPECT_TRUE(Near(handle->transform().rotation(), turned)) << "no spring-back under its new parent";
    EXPECT_LT(handle->transform().position().y, at.y - 0.02f);
    EXPECT_LT(handle->transform().position().z, at.z - 0.5f);
    EXPECT_EQ(Plays("crack"), 1);
    EXPECT_EQ(Plays("release"), 0);

    // It lies about for a few seconds, then dissolves away; the lock goes on without it.
    Step(120);
    EXPECT_TRUE(lock->doorHandle);
    Step(240);
    EXPECT_FALSE(lock->doorHandle);
    PressButton();
    Step(200);
    EXPECT_TRUE(lock->IsSolved());
}

TEST_F(HandleFallsOffTest, ItsButtonSolvesThreeSecondsAfterItIsPressed)
{
    Lock();
    Drag(0.1f);
    ASSERT_TRUE(lock->handleRemoved);
    PressButton();
    EXPECT_EQ(Plays("click"), 1);
    Step(30);
    EXPECT_LT(ButtonZ(), -0.014f) << "half-way through its travel the button is in";
    PressButton();
    EXPECT_EQ(Plays("click"), 1) << "a second press does nothing";
    Step(146); // 2.95 s after the press
    EXPECT_FALSE(lock->IsSolved());
    EXPECT_NEAR(ButtonZ(), 0.0f, 1e-4f);
    Step(6);
    EXPECT_TRUE(lock->IsSolved());
    EXPECT_FALSE(button->canBeInteractedWithByPlayer);
}

TEST_F(HandleFallsOffTest, WithoutAParentAboveTheLocksParentTheHandleFallsInTheSceneRoot)
{
    for (int depth : {1, 0}) {
        SCOPED_TRACE(depth);
        Lock(depth);
        const Vector3 at = handle->transform().position();
        Drag(0.1f);
        ASSERT_TRUE(lock->handleRemoved);
        EXPECT_EQ(handle->transform().parent(), nullptr);
        EXPECT_TRUE(engine::test::Near(handle->transform().position(), at, 1e-4f));
        EXPECT_TRUE(Near(handle->transform().rotation(), Quaternion::Euler(0, 180, 45)));
    }
}

TEST_F(HandleFallsOffTest, AnUnsolvedPrerequisiteLetsTheHandleTurnButNotBreak)
{
    Lock();
    auto* first = Make("Keypad")->AddComponent<puzzletest::StubSolver>();
    lock->mustBeSolvedFirst.emplace_back(first);
    Drag(0.1f, true);
    EXPECT_NEAR(HandleAngle(), 45.0f, 0.1f);
    EXPECT_FALSE(lock->handleRemoved);
    EXPECT_FALSE(button->canBeInteractedWithByPlayer);
    gesture.Force(S::Ended);
    handle->SetInteractedWithByPlayer(&gesture);
    Step(70);
    EXPECT_NEAR(HandleAngle(), 0.0f, 0.1f) << "sprung back";
    EXPECT_EQ(Plays("release"), 1);

    first->solved = true;
    Drag(0.1f);
    EXPECT_TRUE(lock->handleRemoved);
}

TEST_F(HandleFallsOffTest, TheTemplatesHandleCoversItsButtonTurnsItsLeverDownAndBreaksOff)
{
    Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    const Ref<ObjectTemplate> original = AssetDatabase::LoadTemplate("templates/doors/locks/HandleFallsOff.json");
    ASSERT_TRUE(original);
    SceneObject* root = Instantiate(original, {0, 1, 1}, Quaternion::identity);
    ASSERT_NE(root, nullptr);
    lock = root->GetComponent<DoorPuzzleHandleFallsOff>();
    ASSERT_NE(lock, nullptr);
    handle = lock->doorHandle.get();
    button = lock->doorButton.get();
    ASSERT_TRUE(handle && button && lock->buttonTransform);
    Step();
    EXPECT_TRUE(handle->IsFacingObject());
    EXPECT_TRUE(button->IsFacingObject());
    EXPECT_FALSE(button->canBeInteractedWithByPlayer);
    RaycastHit hit;
    const Vector3 eye = camera->transform().position();
    ASSERT_TRUE(Physics::Raycast(eye, button->transform().position() - eye, hit));
    EXPECT_EQ(hit.collider->sceneObject(), handle->sceneObject()) << "the handle covers the button";

    const Transform* lever = handle->transform().Find("Lever");
    ASSERT_NE(lever, nullptr);
    Drag(0.05f, true);
    EXPECT_LT(lever->position().y, 1.0f - 0.02f) << "dragged down, the lever's end goes down";
    gesture.Force(S::Ended);
    handle->SetInteractedWithByPlayer(&gesture);
    Step(70);
    Drag(0.1f);
    ASSERT_TRUE(lock->handleRemoved);
    EXPECT_FALSE(handle->canBeInteractedWithByPlayer) << "untouchable at once, not after its success flash";
    Step(30);
    EXPECT_LT(handle->transform().position().y, 1.0f - 0.5f) << "it falls";
    ASSERT_TRUE(Physics::Raycast(eye, button->transform().position() - eye, hit));
    EXPECT_EQ(hit.collider->sceneObject(), button->sceneObject()) << "the fallen handle uncovers the button";
    const float rest = lock->buttonTransform->position().z;
    PressButton();
    Step(30);
    EXPECT_GT(lock->buttonTransform->position().z, rest + 0.01f) << "the button goes into the door";
    Step(160);
    EXPECT_TRUE(lock->IsSolved());
}

} // namespace
