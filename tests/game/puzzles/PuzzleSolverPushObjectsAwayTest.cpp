#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Lifecycle.h"
#include "engine/data/Content.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/PuzzleSolverPushObjectsAway.h"
#include "tests/game/puzzles/PuzzleFixture.h"

using namespace engine;
using namespace puzzletest;

namespace {

struct Crate {
    Vector3 position;
    bool tappable = true;
    bool body = true;       // a 1 m box with a kinematic body; else a bare object
    bool destroyed = false; // destroyed before the puzzle's first frame
};

class PushObjectsAwayTest : public PuzzleTest {
protected:
    // A push-away puzzle at the origin (distance 2) over the given crates.
    PuzzleSolverPushObjectsAway* Puzzle(const std::vector<Crate>& crates)
    {
        Root("PushAway");
        auto* solver = root_->AddComponent<PuzzleSolverPushObjectsAway>();
        objects.clear();
        for (size_t i = 0; i < crates.size(); ++i) {
            SceneObject* o = Make("Crate" + std::to_string(i), root_);
            o->transform().SetPosition(crates[i].position);
            if (crates[i].body) {
                o->AddComponent<BoxCollider>();
                o->AddComponent<Rigidbody>()->isKinematic = true;
            }
            auto* object = o->AddComponent<PhysicsObject>();
            object->canTapToPush = crates[i].tappable;
            objects.push_back(object);
        }
        Wake();
        for (size_t i = 0; i < crates.size(); ++i)
            if (crates[i].destroyed) Lifecycle::DestroyNow(*objects[i]->sceneObject());
        return solver;
    }
    std::vector<Ref<PhysicsObject>> objects;
};

TEST_F(PushObjectsAwayTest, SolvesOnceEveryTapPushableObjectStandsClearLevelWithThePuzzle)
{
    const struct Case {
        const char* name;
        std::vector<Crate> crates;
        bool solved;
        int amountSolved;
        float completion;
    } cases[] = {
        {"the nearest face counts, past the distance", {{{2.6f, 0, 0}}}, true, 1, 1.0f},
        {"the nearest face counts, not the centre", {{{2.4f, 0, 0}}}, false, 0, 0.0f},
        {"height is left out", {{{0, 10, 1.4f}}}, false, 0, 0.0f},
        {"without a body, the object's position", {{{0, 0, 2.1f}, true, false}}, true, 1, 1.0f},
        {"an object that cannot be tap-pushed neither blocks nor counts", {{{5, 0, 0}}, {{0.5f, 0, 0}, false}}, true, 1, 1.0f},
        {"one of three away, in floats", {{{5, 0, 0}}, {{1, 0, 0}}, {{0, 0, 1}}}, false, 1, 1.0f / 3},
        {"nothing to push", {}, true, 0, 1.0f},
        {"none of them tap-pushable", {{{0.5f, 0, 0}, false}}, true, 0, 1.0f},
        {"all destroyed", {{{0.5f, 0, 0}, true, true, true}}, true, 0, 1.0f},
        {"a destroyed one still counts in the share", {{{5, 0, 0}}, {{1, 0, 0}}, {{1, 0, 0}, true, true, true}}, false, 1, 1.0f / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PuzzleSolverPushObjectsAway* solver = Puzzle(c.crates);
        EXPECT_FALSE(solver->IsSolved()) << "nothing is tested before the puzzle's first frame";
        if (c.crates.empty()) EXPECT_EQ(solver->GetCompletionPercentage(), 1.0f) << "nothing to push is complete";
        Step();
        EXPECT_EQ(solver->IsSolved(), c.solved);
        EXPECT_EQ(solver->amountSolved, c.amountSolved);
        EXPECT_NEAR(solver->GetCompletionPercentage(), c.completion, 1e-6f);
        Destroy(root_);
        Step();
    }
}

TEST_F(PushObjectsAwayTest, AnObjectPushedClearIsCountedOnceAndCannotBeTappedAgain)
{
    PuzzleSolverPushObjectsAway* solver = Puzzle({{{1, 0, 0}}, {{0, 0, 1}}});
    Step();
    EXPECT_NEAR(solver->GetCompletionPercentage(), 0.0f, 1e-6f);

    objects[0]->transform().SetPosition({3, 0, 0});
    Step();
    EXPECT_EQ(solver->amountSolved, 1);
    EXPECT_NEAR(solver->GetCompletionPercentage(), 0.5f, 1e-6f);
    EXPECT_FALSE(objects[0]->canTapToPush) << "without a highlight the completion applies its flags at once";
    EXPECT_FALSE(objects[0]->canBeInteractedWithByPlayer);

    // Even made tap-pushable again, it is counted once, and back inside the circle it no longer
    // counts against the puzzle.
    objects[0]->canTapToPush = true;
    Step(2);
    EXPECT_EQ(solver->amountSolved, 1);
    objects[0]->transform().SetPosition({0, 0, 0});
    objects[1]->transform().SetPosition({0, 0, -3});
    Step();
    EXPECT_TRUE(solver->IsSolved());
    EXPECT_EQ(solver->amountSolved, 2);
}

TEST_F(PushObjectsAwayTest, TheContentsPuzzleWaitsForItsObjectsAndItsClearedVariantIsSolvedAtOnce)
{
    // The cleared variant is the shipped puzzle with every object moved off the platform.
    Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    for (const auto& [path, solvedAtOnce] : {std::pair{"templates/puzzles/PushAway.json", false},
                                             std::pair{"templates/puzzles/PushAwayCleared.json", true}}) {
        SCOPED_TRACE(path);
        auto* manager = Spawn<PuzzleManagerLogical>(path);
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->allPuzzles.size(), 1u);
        manager->Initialize();
        EXPECT_FALSE(manager->CalculateAllPuzzlesSolved());
        Step();
        PuzzleSolverPushObjectsAway* solver = manager->allPuzzles[0].As<PuzzleSolverPushObjectsAway>().get();
        ASSERT_NE(solver, nullptr);
        EXPECT_EQ(solver->physicsObjects.size(), 3u);
        EXPECT_EQ(manager->CalculateAllPuzzlesSolved(), solvedAtOnce);
        EXPECT_EQ(solver->amountSolved, solvedAtOnce ? 3 : 0);
        Step();
        // The hint videos stay up for as long as the puzzle is open.
        EXPECT_EQ(manager->helperVideosActive, !solvedAtOnce);
        Destroy(manager->sceneObject());
        Step();
    }
}

} // namespace
