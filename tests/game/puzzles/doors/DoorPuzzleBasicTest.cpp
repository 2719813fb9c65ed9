// The door handle and the frame every lock shares: the drag on the handle's plane, the clamps and
// the solve angle with prerequisites, the spring-back, and the hooks on the parts.

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/ContentRules.h"
#include "engine/data/SceneLoader.h"
#include "engine/math/Mathf.h"
#include "game/puzzles/doors/DoorPuzzleBasic.h"
#include "tests/engine/TempDir.h"
#include "tests/game/puzzles/PuzzleFixture.h"
#include "tests/game/puzzles/doors/DoorLockFixture.h"

using namespace engine;
using namespace locktest;

namespace {

class DoorPuzzleBasicTest : public LockTest {
protected:
    // A handle 1 m ahead of the camera, at eye height.
    DoorPuzzleBasic* Handle()
    {
        handle = Part("Handle", {0, 1, 1});
        SceneObject* o = Make("Lock", nullptr, false);
        auto* lock = o->AddComponent<DoorPuzzleBasic>();
        lock->doorHandle = handle;
        o->SetActive(true);
        Step(); // the first frame hooks the parts
        return lock;
    }
    float Turn() const { return handle->transform().localEulerAngles().z > 180.0f ? handle->transform().localEulerAngles().z - 360.0f
                                                                                    : handle->transform().localEulerAngles().z; }

    PhysicsObject* handle = nullptr;
};

TEST_F(DoorPuzzleBasicTest, TheDragTurnsTheHandleClampedAndSolvesAtTheAngleOnlyOnceItsPrerequisitesAre)
{
    struct Case {
        const char* what;
        float drop; // metres down the handle's plane; negative drags up
        float min, max, solvedAt;
        bool prerequisiteSolved;
        float turn;
        bool solved;
    };
    const Case cases[] = {
        {"0.1 m down turns 45 degrees and solves", 0.1f, 0, 45, 45, true, 45, true},
        {"an unsolved prerequisite: turned, not solved", 0.1f, 0, 45, 45, false, 45, false},
        {"half way", 0.05f, 0, 45, 45, true, 22.5f, false},
        {"further down stops at the upper clamp", 0.3f, 0, 45, 45, true, 45, true},
        {"upwards stops at the lower clamp", -0.2f, 0, 45, 45, true, 0, false},
        {"a negative solve angle solves at or below it", -0.1f, -45, 0, -45, true, -45, true},
        {"a negative solve angle, not reached", -0.05f, -45, 0, -45, true, -22.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshProcess();
        SetUp();
        DoorPuzzleBasic* lock = Handle();
        lock->handleRotationMin = c.min;
        lock->handleRotationMax = c.max;
        lock->handleRotationSolved = c.solvedAt;
        auto* prerequisite = Make("Keypad")->AddComponent<puzzletest::StubLock>();
        prerequisite->puzzleSolved = c.prerequisiteSolved;
        lock->mustBeSolvedFirst.emplace_back(prerequisite);

        Drag(*handle, {0, 1, 1}, {0, 1 - c.drop, 1});
        EXPECT_NEAR(lock->handleRotation, c.turn, 0.3f);
        EXPECT_NEAR(Turn(), c.turn, 0.3f);
        EXPECT_EQ(lock->IsSolved(), c.solved);
        EXPECT_EQ(lock->canBeInteractedWith, !c.solved) << "a solved handle takes no more drags";
    }
}

TEST_F(DoorPuzzleBasicTest, ADragStepWithoutARayIsIgnoredAndEachGrabStartsFromNoPull)
{
    DoorPuzzleBasic* lock = Handle();
    lock->handleRotationSolved = 90; // never solves here
    lock->handleRotationMax = 90;
    Drag(*handle, {0, 1, 1}, {0, 0.95f, 1});
    EXPECT_NEAR(lock->handleRotation, 22.5f, 0.3f);
    // Without a camera there is no ray to the plane: the step is ignored.
    camera->sceneObject()->SetActive(false);
    Touch(*handle, S::Executing, {0, 0.8f, 1});
    EXPECT_NEAR(lock->handleRotation, 22.5f, 0.3f);
    camera->sceneObject()->SetActive(true);

    Release(*handle);
    EXPECT_NEAR(lock->pullDistanceAtRelease, 0.05f, 1e-3f);
    Step(70);
    EXPECT_NEAR(Turn(), 0.0f, 0.01f);
    // A new grab at another height starts from there: its first hit only marks the spot.
    Drag(*handle, {0, 0.9f, 1}, {0, 0.88f, 1});
    EXPECT_NEAR(lock->handleRotation, 9.0f, 0.3f);
}

TEST_F(DoorPuzzleBasicTest, TheSpringBackEndsWhereOneSecondOfItsCurveLeavesTheHandle)
{
    // Released at 30 degrees; the timer stops at one second whatever the curve's time base, so
    // the end turn is 30 x curve(1 / duration), and a time base of zero takes the curve's end.
    for (const float duration : {0.5f, 1.0f, 2.0f, 0.0f}) {
        SCOPED_TRACE(duration);
        FreshProcess();
        SetUp();
        DoorPuzzleBasic* lock = Handle();
        lock->releaseAnimationDuration = duration;
        lock->releaseAnimationCurve = AnimationCurve::Linear(0, 1, 1, 0);
        lock->handleRotationSolved = 90;
        lock->handleRotationMax = 90;
        Drag(*handle, {0, 1, 1}, {0, 1 - 30.0f / 450.0f, 1});
        Release(*handle);
        Step(1, 0.0f); // a frame that takes no time: the timer still stands at zero
        if (duration == 0.0f) EXPECT_NEAR(Turn(), 0.0f, 0.01f) << "no time base: the curve's end at once";
        Step(3);
        EXPECT_LT(Turn(), 30.0f) << "springing back";
        Step(80);
        const float expected = duration > 0 ? 30.0f * lock->releaseAnimationCurve.Evaluate(1.0f / duration) : 0.0f;
        EXPECT_NEAR(Turn(), expected, 0.6f);
        EXPECT_FLOAT_EQ(lock->releaseAnimationTimer, 1.0f);
        EXPECT_FLOAT_EQ(lock->distancePulled, 0.0f);
    }
}

TEST_F(DoorPuzzleBasicTest, TheLockLetsGoOfItsPartsWhenDestroyed)
{
    DoorPuzzleBasic* lock = Handle();
    EXPECT_EQ(handle->onPlayerInteractionBegin.Count(), 1u);
    EXPECT_EQ(handle->onPlayerInteractionExecute.Count(), 1u);
    EXPECT_EQ(handle->onPlayerInteractionEnd.Count(), 1u);
    Destroy(lock->sceneObject());
    Step();
    EXPECT_EQ(handle->onPlayerInteractionBegin.Count(), 0u);
    EXPECT_EQ(handle->onPlayerInteractionEnd.Count(), 0u);
    Drag(*handle, {0, 1, 1}, {0, 0.9f, 1}); // nobody listens, nothing breaks
    Release(*handle);
}

TEST_F(DoorPuzzleBasicTest, TheContentCheckWarnsOfAPartTurnedSpringBackAndRejectsAnUnreachableAngle)
{
    enginetest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "templates");
    std::ofstream(dir / "templates/Handles.json") << R"({"name": "Handles", "children": [
        {"name": "Slow", "components": [{"type": "DoorPuzzleBasic", "releaseAnimationDuration": 2}]},
        {"name": "Fine", "components": [{"type": "DoorPuzzleBasic", "releaseAnimationDuration": 1}]},
        {"name": "Unreachable", "components": [{"type": "DoorPuzzleBasic", "handleRotationSolved": 60}]}]})";
    Content::SetRoot(dir.str());
    const auto plan = SceneLoader::PrepareTemplate("templates/Handles.json");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(ContentRules::Check(*plan), 1) << "the slow spring-back only warns";
    EXPECT_TRUE(Log::Contains("Handles/Slow\" component DoorPuzzleBasic field \"releaseAnimationDuration\""));
    EXPECT_TRUE(Log::Contains("Handles/Unreachable\" component DoorPuzzleBasic field \"handleRotationSolved\""));
    EXPECT_FALSE(Log::Contains("Handles/Fine"));
}

} // namespace
