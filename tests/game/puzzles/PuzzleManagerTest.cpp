#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Lifecycle.h"
#include "game/physics/PhysicsObject.h"
#include "game/puzzles/PuzzleManagerDoor.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "game/puzzles/PuzzleSolverPushObjectsAway.h"
#include "tests/game/puzzles/PuzzleFixture.h"

using namespace engine;
using namespace puzzletest;

namespace {

struct SolverState {
    bool solved = false;
    float completion = 0.0f;
    bool required = true;
    bool enabled = true;
    bool destroyed = false; // destroyed after the manager has collected it
};

class PuzzleManagerTest : public PuzzleTest {
protected:
    // A group of the given solvers under `manager`, awake, with the destroyed ones gone.
    template <class Manager, class Solver>
    Manager* Group(const std::vector<SolverState>& states)
    {
        Root();
        std::vector<Solver*> solvers;
        for (size_t i = 0; i < states.size(); ++i) solvers.push_back(Add<Solver>("S" + std::to_string(i)));
        auto* manager = root_->AddComponent<Manager>();
        Wake();
        for (size_t i = 0; i < states.size(); ++i) {
            Set(*solvers[i], states[i]);
            solvers[i]->requiredForLevelProgression = states[i].required;
            solvers[i]->SetEnabled(states[i].enabled);
            if (states[i].destroyed) Destroy(solvers[i]->sceneObject());
        }
        Step(); // the destruction happens at the end of the frame
        return manager;
    }
    static void Set(StubSolver& s, const SolverState& state)
    {
        s.solved = state.solved;
        s.completion = state.completion;
    }
    static void Set(StubLock& s, const SolverState& state) { s.puzzleSolved = state.solved; }
};

TEST_F(PuzzleManagerTest, CompletionCountsRequiredSolversAndSharesPartialProgressOverAll)
{
    const SolverState solved{.solved = true}, half{.completion = 0.5f}, optional{.required = false};
    const struct Case {
        const char* name;
        std::vector<SolverState> solvers;
        bool allSolved;
        float completion;
    } cases[] = {
        {"no solvers", {}, true, 1.0f},
        {"one solved, one half way", {solved, half}, false, 0.75f},
        {"one more that is not required", {optional, solved, half}, false, 0.5f / 3 + 0.5f},
        {"only an optional one open", {solved, {.completion = 0.3f, .required = false}}, true, 1.0f},
        {"a disabled required solver keeps the group open", {solved, {.solved = true, .enabled = false}}, false, 0.5f},
        {"a destroyed solver no longer counts", {solved, {.destroyed = true}}, true, 1.0f},
        {"nor shares the partial progress", {solved, half, {.completion = 1.0f, .destroyed = true}}, false, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* manager = Group<PuzzleManagerLogical, StubSolver>(c.solvers);
        EXPECT_FALSE(manager->GetAllPuzzlesSolved()) << "nothing is computed before the first calculation";
        EXPECT_EQ(manager->CalculateAllPuzzlesSolved(), c.allSolved);
        EXPECT_EQ(manager->GetAllPuzzlesSolved(), c.allSolved);
        EXPECT_NEAR(manager->GetCompletionPercentage(), c.completion, 1e-6f);
        Destroy(root_);
        Step();
    }
}

TEST_F(PuzzleManagerTest, DoorSolvedLinesMayStartWithOneLockStillOpen)
{
    const SolverState open{}, solved{.solved = true};
    const struct Case {
        const char* name;
        std::vector<SolverState> locks;
        bool expected;
    } cases[] = {
        {"no locks", {}, true},
        {"a single open lock", {open}, false},
        {"a single solved lock", {solved}, true},
        {"keypad solved, handle still to turn", {solved, open}, true},
        {"neither solved", {open, open}, false},
        {"three locks, one solved", {open, solved, open}, false},
        {"an optional lock counts as done", {{.required = false}, solved, open}, true},
        {"a disabled lock does not", {{.solved = true, .enabled = false}, open}, false},
        {"a destroyed lock leaves one", {{.destroyed = true}, open}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* manager = Group<PuzzleManagerDoor, StubLock>(c.locks);
        EXPECT_EQ(manager->CalculateShouldPlayDoorSolvedDialouge(), c.expected);
        Destroy(root_);
        Step();
    }
    // The keypad case leaves the door itself shut: the group is not all solved yet.
    auto* manager = Group<PuzzleManagerDoor, StubLock>({solved, open});
    EXPECT_TRUE(manager->CalculateShouldPlayDoorSolvedDialouge());
    EXPECT_FALSE(manager->GetAllPuzzlesSolved());
    EXPECT_NEAR(manager->GetCompletionPercentage(), 0.5f, 1e-6f);
    Step();
    EXPECT_FALSE(manager->DoorOpened());
}

TEST_F(PuzzleManagerTest, AnInstantiatedGroupWatchesItsActiveSolversAndRevealsGatedChildrenOnce)
{
    enginetest::TestDataContent content;
    auto* manager = Spawn<PuzzleManagerLogical>("templates/puzzles/GatedGroup.json");
    ASSERT_NE(manager, nullptr);
    SceneObject* root = manager->sceneObject();
    Transform* gated = root->transform().Find("Gated");
    ASSERT_NE(gated, nullptr);
    auto* pushAway = gated->sceneObject()->GetComponent<PuzzleSolverPushObjectsAway>();
    SceneObject* crate = gated->Find("Crate")->sceneObject();
    SceneObject* inner = gated->Find("Inner")->sceneObject();
    SceneObject* off = gated->Find("Off")->sceneObject();

    // Collected as Instantiate returns, in hierarchy order: the solver inside a child that its
    // parent hides is watched, the ones authored inactive are not.
    std::vector<std::string> watched;
    for (const auto& s : manager->allPuzzles) watched.push_back(s->name());
    EXPECT_EQ(watched, (std::vector<std::string>{"First", "Gated", "Inner"}));
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_FALSE(inner->activeSelf());
    EXPECT_TRUE(pushAway->waitingForRequirementsMet);
    EXPECT_EQ(pushAway->hiddenChildren.size(), 2u) << "the child authored inactive is not one of them";
    ASSERT_EQ(pushAway->physicsObjects.size(), 1u) << "the hidden crate is still part of the puzzle";

    manager->PuzzleSpawnAnimationDone();
    EXPECT_TRUE(inner->GetComponent<PuzzleSolverDoor>()->puzzleSpawnAnimationDone);

    // The crate already stands clear, but a puzzle waiting for its prerequisite does not solve.
    crate->transform().SetPosition({5, 0, 0});
    Step(3);
    EXPECT_FALSE(crate->activeSelf());
    EXPECT_FALSE(pushAway->IsSolved());
    EXPECT_FALSE(manager->CalculateAllPuzzlesSolved());

    root->transform().Find("First")->sceneObject()->GetComponent<PuzzleSolverDoor>()->ForceSolve();
    Step();
    EXPECT_TRUE(crate->activeSelf());
    EXPECT_TRUE(inner->activeSelf());
    EXPECT_FALSE(off->activeSelf());
    EXPECT_FALSE(pushAway->waitingForRequirementsMet);
    Step();
    EXPECT_TRUE(pushAway->IsSolved());
    EXPECT_TRUE(manager->CalculateAllPuzzlesSolved()) << "Inner is not required";

    // Once only: children hidden again later stay hidden.
    crate->SetActive(false);
    Step();
    EXPECT_FALSE(crate->activeSelf());
}

TEST_F(PuzzleManagerTest, PrerequisitesBlockWhileOpenAndResetsReachTheLiveSolvers)
{
    Root();
    auto* done = Add<StubSolver>("Done");
    auto* open = Add<StubSolver>("Open");
    auto* gone = Add<StubSolver>("Gone");
    auto* solver = Add<StubSolver>("Solver");
    Wake();
    done->solved = true;
    const Ref<PuzzleSolverBase> destroyed = gone;
    Lifecycle::DestroyNow(*gone->sceneObject());
    const struct Case {
        const char* name;
        std::vector<Ref<PuzzleSolverBase>> prerequisites;
        bool met;
    } cases[] = {
        {"none", {}, true},
        {"solved", {done}, true},
        {"one open", {done, open}, false},
        {"a destroyed one no longer blocks", {destroyed, done}, true},
    };
    for (const Case& c : cases) {
        solver->mustBeSolvedFirst = c.prerequisites;
        EXPECT_EQ(solver->CheckDependencies(), c.met) << c.name;
    }

    solver->resetWhenSolved = {done, destroyed, open};
    solver->CheckResetWhenSolved();
    EXPECT_EQ(done->resets, 1);
    EXPECT_EQ(open->resets, 1);
}

TEST_F(PuzzleManagerTest, LogicalHintVideosRunFromInitializeUntilTheGroupIsFirstFoundSolved)
{
    auto* manager = Group<PuzzleManagerLogical, StubSolver>({{}});
    auto* solver = root_->transform().GetChild(0)->sceneObject()->GetComponent<StubSolver>();

    // Not yet initialised: a solved group changes nothing.
    solver->solved = true;
    EXPECT_TRUE(manager->CalculateAllPuzzlesSolved());
    Step();
    EXPECT_FALSE(manager->helperVideosActive);
    solver->solved = false;
    manager->CalculateAllPuzzlesSolved();

    manager->Initialize();
    Step(3);
    EXPECT_TRUE(manager->helperVideosActive);
    solver->solved = true;
    Step();
    EXPECT_TRUE(manager->helperVideosActive) << "only the calculation the play space polls moves it";
    manager->CalculateAllPuzzlesSolved();
    Step();
    EXPECT_FALSE(manager->helperVideosActive);
    EXPECT_TRUE(manager->puzzleDoneHandled);
}

} // namespace
