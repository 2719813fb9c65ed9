#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Lifecycle.h"
#include "engine/data/Content.h"
#include "game/puzzles/PuzzleManagerDoor.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/game/puzzles/PuzzleFixture.h"

using namespace engine;
using namespace puzzletest;
using Opening = PuzzleManagerDoor::DOOR_OPENING_ANIMATION_TYPE;

namespace {

::testing::AssertionResult Near(Quaternion seen, Quaternion expected)
{
    const float angle = Quaternion::Angle(seen, expected);
    if (angle < 0.05f) return ::testing::AssertionSuccess();
    const Vector3 e = seen.eulerAngles();
    return ::testing::AssertionFailure() << "rotations " << angle << " degrees apart; seen euler (" << e.x << ", " << e.y
                                         << ", " << e.z << ")";
}

// A door group turned and tilted in the world, with a sound group the tests can watch play.
class DoorTest : public enginetest::AudioTest {
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        WriteTone("sounds/creak.wav", 0.5f);
        WriteText("audio/soundGroups.json", R"({"soundGroups": [{"name": "door_open", "clips": ["sounds/creak.wav"]}]})");
    }

    PuzzleManagerDoor* Door(Opening type, int locks = 0)
    {
        root = Make("DoorGroup", nullptr, false);
        root->transform().SetPositionAndRotation({1, 0, 2}, Quaternion::Euler(0, 30, 0));
        SceneObject* door = Make("Door", root);
        door->transform().SetLocalEulerAngles({10, 0, 5});
        right = &Make("Right", door)->transform();
        right->SetLocalPosition({0.5f, 0, 0});
        left = &Make("Left", door)->transform();
        left->SetLocalPosition({-0.5f, 0, 0});
        this->locks.clear();
        for (int i = 0; i < locks; ++i) this->locks.push_back(Make("Lock" + std::to_string(i), root)->AddComponent<StubLock>());
        auto* manager = root->AddComponent<PuzzleManagerDoor>();
        manager->openingAnimationType = type;
        manager->doorTransform = &door->transform();
        manager->doorPivot = right;
        manager->secondPivot = left;
        manager->sound_doorOpened = "door_open";
        root->SetActive(true);
        return manager;
    }
    static int Plays(std::string_view group)
    {
        int n = 0;
        for (const PlayRecord& r : AudioService::backend().played()) n += r.group == group;
        return n;
    }

    SceneObject* root = nullptr;
    Transform* right = nullptr;
    Transform* left = nullptr;
    std::vector<StubLock*> locks;
};

TEST_F(DoorTest, ASolvedDoorOpensOnceWithItsSoundAndStopsItsHintVideos)
{
    const struct Case {
        Opening type;
        float right, left; // open angles about y; the hinge not driven stays shut
    } cases[] = {{Opening::RotateRightSide, 90, 0}, {Opening::DoubleDoor, 90, -90}, {Opening::NoAnimation, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        AudioService::backend().ClearRecord();
        PuzzleManagerDoor* manager = Door(c.type);
        manager->ActivateHelperVideo();
        Step(5);
        EXPECT_FALSE(manager->DoorOpened()) << "only the play space's polling finds the door solved";
        EXPECT_EQ(Plays("door_open"), 0);

        ASSERT_TRUE(manager->CalculateAllPuzzlesSolved());
        Step();
        EXPECT_TRUE(manager->DoorOpened());
        EXPECT_FALSE(manager->helperVideosActive);
        ASSERT_EQ(Plays("door_open"), 1);
        const PlayRecord& played = AudioService::backend().played().back();
        EXPECT_EQ(played.spatialBlend, 1.0f);
        EXPECT_EQ(played.position, root->transform().position());

        Step(60); // half way
        if (c.right != 0) {
            const float y = right->localEulerAngles().y;
            EXPECT_GT(y, 5.0f);
            EXPECT_LT(y, 85.0f);
        }
        Step(70);
        const Vector3 tilt = manager->doorTransform->eulerAngles();
        EXPECT_TRUE(Near(right->localRotation(), c.right ? Quaternion::Euler(tilt.x, c.right, tilt.z) : Quaternion::identity));
        EXPECT_TRUE(Near(left->localRotation(), c.left ? Quaternion::Euler(tilt.x, c.left, tilt.z) : Quaternion::identity));
        EXPECT_NEAR(tilt.x, 10.0f, 0.01f);
        EXPECT_NEAR(tilt.z, 5.0f, 0.01f);

        manager->CalculateAllPuzzlesSolved();
        Step(5);
        EXPECT_EQ(Plays("door_open"), 1) << "the door opens once";
        Lifecycle::DestroyNow(*root);
    }
}

TEST_F(DoorTest, HintVideosStartSixSecondsAfterInitializeUnlessTheDoorIsOpeningByThen)
{
    PuzzleManagerDoor* manager = Door(Opening::RotateRightSide, 1);
    manager->Initialize();
    Step(354); // 5.9 s
    EXPECT_FALSE(manager->helperVideosActive);
    Step(7);
    EXPECT_TRUE(manager->helperVideosActive);
    Lifecycle::DestroyNow(*root);

    manager = Door(Opening::RotateRightSide);
    manager->Initialize();
    Step(180);
    manager->CalculateAllPuzzlesSolved();
    Step(240);
    EXPECT_TRUE(manager->DoorOpened());
    EXPECT_FALSE(manager->helperVideosActive);
}

TEST_F(DoorTest, LocksMustBeSolvedInTheEnforcedOrder)
{
    struct Press {
        int lock; // index into A, B, C; -1 destroys the next entry instead
        bool accepted;
    };
    const struct Case {
        const char* name;
        std::vector<int> order; // indices of A, B, C in enforceSolveOrder
        std::vector<Press> presses;
        int index;
        std::vector<int> resets; // of A, B, C
    } cases[] = {
        {"the first resets the rest", {0, 1, 2}, {{0, true}}, 1, {0, 1, 1}},
        {"the second resets the third", {0, 1, 2}, {{0, true}, {1, true}}, 2, {0, 1, 2}},
        {"the last first resets all", {0, 1, 2}, {{2, false}}, 0, {1, 1, 1}},
        {"the first again starts a new attempt", {0, 1, 2}, {{0, true}, {1, true}, {0, true}}, 1, {0, 2, 3}},
        {"past the end anything goes", {0, 1, 2}, {{0, true}, {1, true}, {2, true}, {1, true}}, 3, {0, 1, 2}},
        {"no order", {}, {{2, true}}, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleManagerDoor* manager = Door(Opening::NoAnimation, 3);
        for (int i : c.order) manager->enforceSolveOrder.emplace_back(locks[static_cast<size_t>(i)]);
        for (const Press& p : c.presses) EXPECT_EQ(manager->CheckSolveOrder(locks[static_cast<size_t>(p.lock)]), p.accepted);
        EXPECT_EQ(manager->nextEnforcedSolveIndex, c.index);
        for (size_t i = 0; i < 3; ++i) EXPECT_EQ(locks[i]->resets, c.resets[i]) << "lock " << i;
        Lifecycle::DestroyNow(*root);
    }
}

TEST_F(DoorTest, ADestroyedLockDropsOutOfTheOrderAndTheIndexStaysOnTheSameLock)
{
    PuzzleManagerDoor* manager = Door(Opening::NoAnimation, 4);
    StubLock *a = locks[0], *b = locks[1], *c = locks[2], *d = locks[3];
    for (StubLock* lock : locks) manager->enforceSolveOrder.emplace_back(lock);
    EXPECT_TRUE(manager->CheckSolveOrder(a));
    EXPECT_TRUE(manager->CheckSolveOrder(b));
    Lifecycle::DestroyNow(*a->sceneObject());
    EXPECT_TRUE(manager->CheckSolveOrder(c)) << "C is still the one expected next";
    EXPECT_EQ(manager->nextEnforcedSolveIndex, 2);
    EXPECT_EQ(manager->enforceSolveOrder.size(), 3u);
    EXPECT_EQ(b->resets, 1) << "only D is reset, as after any correct press";
    EXPECT_EQ(d->resets, 3);

    // Destroyed before any press: the order is what is left of it.
    Lifecycle::DestroyNow(*root);
    manager = Door(Opening::NoAnimation, 3);
    for (StubLock* lock : locks) manager->enforceSolveOrder.emplace_back(lock);
    Lifecycle::DestroyNow(*locks[0]->sceneObject());
    EXPECT_TRUE(manager->CheckSolveOrder(locks[1])) << "B comes first now";
    EXPECT_TRUE(manager->CheckSolveOrder(locks[2]));
    EXPECT_EQ(manager->nextEnforcedSolveIndex, 2);
}

TEST_F(DoorTest, LocksHearOfTheNextPlaySpaceAndTheDoorTakesItsScale)
{
    PuzzleManagerDoor* manager = Door(Opening::RotateRightSide, 2);
    Transform& next = Make("Next")->transform();
    manager->SetNextDoorPuzzleParent(&next);
    for (StubLock* lock : locks) EXPECT_EQ(lock->nextDoorPuzzleParent.get(), &next);
    manager->SetDoorScale({0.8f, 0.8f, 0.8f});
    EXPECT_EQ(manager->doorTransform->localScale(), Vector3(0.8f, 0.8f, 0.8f));
}

// The content's plain door: no locks, so it is solved at once and swings open on its hinge.
TEST_F(PuzzleTest, TheContentDoorOpensOnItsRightHinge)
{
    Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    auto* manager = Spawn<PuzzleManagerDoor>("templates/doors/Door.json");
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->doorTransform && manager->doorPivot);
    EXPECT_EQ(manager->doorTransform->name(), "Door");
    EXPECT_EQ(manager->doorPivot->name(), "Pivot");
    EXPECT_EQ(manager->openingAnimationType, Opening::RotateRightSide);
    manager->SetDoorScale({0.8f, 0.8f, 0.8f});
    manager->Initialize();
    EXPECT_TRUE(manager->CalculateShouldPlayDoorSolvedDialouge());
    EXPECT_TRUE(manager->GetAllPuzzlesSolved());
    Step(60);
    const float halfWay = manager->doorPivot->localEulerAngles().y;
    EXPECT_GT(halfWay, 10.0f);
    EXPECT_LT(halfWay, 80.0f);
    Step(70);
    EXPECT_TRUE(Near(manager->doorPivot->localRotation(), Quaternion::Euler(0, 90, 0)));
}

} // namespace
