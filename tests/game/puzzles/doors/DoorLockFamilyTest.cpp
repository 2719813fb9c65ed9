// The locks without player input, the scene's unlocker and the one-sided view.

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/ContentRules.h"
#include "engine/data/SceneLoader.h"
#include "engine/math/Quaternion.h"
#include "game/puzzles/doors/DoorOneSidedView.h"
#include "game/puzzles/doors/DoorPuzzleAutomatic.h"
#include "game/puzzles/doors/DoorPuzzleHandleAutomatic.h"
#include "game/puzzles/doors/DoorPuzzleUnlocker.h"
#include "tests/engine/TempDir.h"
#include "tests/game/puzzles/PuzzleFixture.h"
#include "tests/game/puzzles/doors/DoorLockFixture.h"

using namespace engine;
using namespace locktest;

namespace {

using DoorLockFamilyTest = LockTest;

TEST_F(DoorLockFamilyTest, AnAutomaticLockSolvesItsDelayAfterTheSpawnIsDone)
{
    auto* lock = Make("Automatic")->AddComponent<DoorPuzzleAutomatic>();
    lock->secondsBeforeSolved = 0.5f;
    Step(60);
    EXPECT_FALSE(lock->IsSolved()) << "waits for the spawn, however long";
    lock->PuzzleSpawnAnimationDone();
    Step(25);
    EXPECT_FALSE(lock->IsSolved());
    Step(10);
    EXPECT_TRUE(lock->IsSolved());
}

TEST_F(DoorLockFamilyTest, AnAutomaticHandleSolvesWhenTheUnlockerSeesAllItWatchesSolvedOrWhenForced)
{
    auto* handle = Make("Handle")->AddComponent<DoorPuzzleHandleAutomatic>();
    auto* keypad = Make("Keypad")->AddComponent<puzzletest::StubLock>();
    auto* plates = Make("Plates")->AddComponent<puzzletest::StubSolver>();
    auto* unlocker = Make("Unlocker")->AddComponent<DoorPuzzleUnlocker>();
    unlocker->lockToUnlock = handle;
    unlocker->unlockWhenSolved = {Ref<PuzzleSolverBase>(keypad), Ref<PuzzleSolverBase>(plates)};
    Step(5);
    EXPECT_FALSE(handle->IsSolved());
    keypad->puzzleSolved = true;
    Step();
    EXPECT_FALSE(handle->IsSolved()) << "all watched puzzles, not the first";
    plates->solved = true;
    Step();
    EXPECT_TRUE(handle->IsSolved());

    // The debug menu's forced solve reaches a lock whose solve is its lock state.
    auto* forced = Make("Forced")->AddComponent<DoorPuzzleHandleAutomatic>();
    forced->ForceSolve();
    EXPECT_TRUE(forced->IsSolved());
    EXPECT_FLOAT_EQ(forced->GetCompletionPercentage(), 1.0f);
}

TEST_F(DoorLockFamilyTest, TheContentCheckWarnsOfAnAutomaticHandleThatNothingInItsDoorUnlocks)
{
    enginetest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "templates");
    // Handle B is unlocked; handle A is not; a lock template on its own is a building block.
    std::ofstream(dir / "templates/Door.json") << R"({"name": "Door", "components": [{"type": "PuzzleManagerDoor"}],
      "children": [
        {"id": "a", "name": "A", "components": [{"type": "DoorPuzzleHandleAutomatic"}]},
        {"id": "b", "name": "B", "components": [{"type": "DoorPuzzleHandleAutomatic"}]},
        {"name": "Unlocker", "components": [{"type": "DoorPuzzleUnlocker", "lockToUnlock": {"ref": "b/DoorPuzzleHandleAutomatic"}}]}]})";
    std::ofstream(dir / "templates/Lock.json") << R"({"name": "Lock", "components": [{"type": "DoorPuzzleHandleAutomatic"}]})";
    Content::SetRoot(dir.str());
    const auto door = SceneLoader::PrepareTemplate("templates/Door.json");
    const auto lock = SceneLoader::PrepareTemplate("templates/Lock.json");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(ContentRules::Check(*door), 0) << "a warning, not an error";
    EXPECT_EQ(ContentRules::Check(*lock), 0);
    EXPECT_TRUE(Log::Contains("Door/A\" component DoorPuzzleHandleAutomatic"));
    EXPECT_FALSE(Log::Contains("Door/B\""));
    EXPECT_FALSE(Log::Contains("\"Lock\" component"));
}

TEST_F(DoorLockFamilyTest, AOneSidedViewShowsItsObjectsUpToSideOnAndFreezesOnceSolved)
{
    SceneObject* shown = Make("Shown");
    auto* view = Make("View")->AddComponent<DoorOneSidedView>();
    view->affectedObjects.emplace_back(shown);
    struct Case {
        float cameraYaw; // the view faces +z
        bool flip;
        bool active;
    };
    const Case cases[] = {{0, false, true}, {90, false, true}, {120, false, false}, {180, false, false},
                          {180, true, true}, {0, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.cameraYaw << (c.flip ? " flipped" : ""));
        view->checkFlipZ = c.flip;
        camera->transform().SetRotation(Quaternion::Euler(0, c.cameraYaw, 0));
        Step();
        EXPECT_EQ(shown->activeSelf(), c.active);
    }

    auto* lock = Make("Lock")->AddComponent<puzzletest::StubLock>();
    view->disableWhenSolved = lock;
    view->checkFlipZ = false;
    camera->transform().SetRotation(Quaternion::identity);
    Step();
    lock->puzzleSolved = true;
    Step();
    EXPECT_FALSE(view->enabled());
    camera->transform().SetRotation(Quaternion::Euler(0, 180, 0));
    Step();
    EXPECT_TRUE(shown->activeSelf()) << "keeps its last state";
}

} // namespace
