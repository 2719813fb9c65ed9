#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/data/PreparedScene.h"
#include "engine/query/WalkQueries.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "game/core/Events.h"
#include "game/puzzles/perspective/PerspectivePuzzleHelper.h"
#include "game/puzzles/perspective/PerspectivePuzzleReset.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"
#include "game/puzzles/perspective/PuzzlePillarIndicator.h"
#include "game/puzzles/perspective/UpdateMeshPerspective.h"
#include "game/world/PlaySpace.h"
#include "tests/game/puzzles/PuzzleFixture.h"

using namespace engine;
using namespace puzzletest;
using Zone = PerspectivePuzzleSolver::ViewZone;

namespace {

// The pieces hang 2 m in front of the viewpoint, which stands at the origin at eye height.
const Vector3 kViewPoint{0, 1, 0};
const Vector3 kPieces{0, 1, 2};

const char* kPillarController = R"({
  "parameters": [{"name": "solve", "type": "trigger"}, {"name": "partial", "type": "trigger"}],
  "layers": [{"defaultState": "Idle", "states": [{"name": "Idle"}, {"name": "Solve"}, {"name": "Partial"}],
              "transitions": [{"from": "Idle", "to": "Solve", "conditions": [{"parameter": "solve"}]},
                              {"from": "Idle", "to": "Partial", "conditions": [{"parameter": "partial"}]}]}]})";

struct Piece {
    Vector3 scattered, assembled;
    int slots = 1; // materials on its renderer (0: no renderer at all)
};

class PerspectiveTest : public PuzzleTest {
protected:
    void SetUp() override
    {
        PuzzleTest::SetUp();
        eye = Make("Eye");
        eye->tag = "MainCamera";
        eye->AddComponent<Camera>();
        Stand(Vector3(0, 1, -5), 0); // far away, looking at the pieces
        SceneObject* hub = Make("Hub");
        events = hub->AddComponent<Events>();
        events->Initialize();
        events->perspectivePuzzleSolved.Add([this](PerspectivePuzzleSolver*) { ++solvedEvents; });
        for (int i = 0; i < 3; ++i) {
            materials.push_back(std::make_unique<Material>(Shader::Find("Lit")));
            materials.back()->SetColor("_Color", Color(0.1f * static_cast<float>(i + 1), 0.2f, 0.3f, 1.0f));
        }
    }

    // The camera at `at`, turned `yaw` degrees off the direction of the pieces.
    void Stand(Vector3 at, float yaw)
    {
        const Vector3 towards = kPieces - at;
        eye->transform().SetPositionAndRotation(at, Quaternion::AngleAxis(yaw, Vector3::up) * Quaternion::LookRotation(towards));
    }

    // A pillar with its animator and indicator, a solver on it and the given pieces.
    static inline const std::vector<Piece> kTwoPieces = {{{0.5f, 0.3f, 1}, {0, 0, 0}}, {{-1, -0.2f, 2}, {0.3f, 0, 0}}};
    PerspectivePuzzleSolver* Puzzle(const std::vector<Piece>& list = kTwoPieces,
                                    const std::string& name = "Solver")
    {
        Root("Group");
        SceneObject* pillar = Make("Pillar", root_);
        animator = pillar->AddComponent<Animator>();
        animator->SetController(AnimatorController::Parse(kPillarController, "pillar"));
        SceneObject* head = Make("Head", pillar);
        indicator = Add<PuzzlePillarIndicator>("Indicator", head);
        SceneObject* s = Make(name, pillar);
        solver = s->AddComponent<PerspectivePuzzleSolver>();
        meshes = s->AddComponent<UpdateMeshPerspective>();
        SceneObject* parent = Make("Pieces", s);
        parent->transform().SetPosition(kPieces);
        SceneObject* view = Make("View Point", s);
        view->transform().SetPosition(kViewPoint);
        ring = Make("Ring", s);
        helper = s->AddComponent<PerspectivePuzzleHelper>();
        helper->ringVisuals = &ring->transform();
        solver->puzzleMeshesParent = &parent->transform();
        solver->solutionViewPoint = &view->transform();
        solver->perspectivePuzzleHelper = helper;
        pieces.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            SceneObject* p = Make("Piece" + std::to_string(i), parent);
            p->transform().SetLocalPosition(list[i].scattered);
            p->transform().SetLocalScale(Vector3::one * 2.0f);
            p->transform().SetLocalRotation(Quaternion::Euler(0, 90.0f * static_cast<float>(i), 0));
            if (list[i].slots > 0) {
                p->AddComponent<MeshFilter>()->meshName = "Cube";
                auto* r = p->AddComponent<MeshRenderer>();
                std::vector<Material*> slots;
                for (int k = 0; k < list[i].slots; ++k) slots.push_back(materials[static_cast<size_t>(2 * k + i) % 3].get());
                r->SetSharedMaterials(slots);
            }
            meshes->allPuzzleMeshes.emplace_back(&p->transform());
            meshes->allOriginalLocalPosition.push_back(list[i].assembled);
            meshes->allOriginalLocalRotation.push_back(Quaternion::identity);
            meshes->allOriginalLocalScale.push_back(Vector3::one);
            pieces.push_back(&p->transform());
        }
        Wake();
        solver->PuzzleSpawnAnimationDone();
        return solver;
    }

    static double Assembly(const std::string& name)
    {
        const QueryResult r = WalkQueries::Evaluate("perspective." + name + ".assembly", "");
        EXPECT_TRUE(r.found) << r.failure;
        return r.found ? r.value.number : -1.0;
    }
    static int Plays(std::string_view group)
    {
        int n = 0;
        for (const PlayRecord& r : AudioService::backend().played()) n += r.group == group;
        return n;
    }

    SceneObject* eye = nullptr;
    Events* events = nullptr;
    int solvedEvents = 0;
    std::vector<std::unique_ptr<Material>> materials;
    PerspectivePuzzleSolver* solver = nullptr;
    UpdateMeshPerspective* meshes = nullptr;
    PerspectivePuzzleHelper* helper = nullptr;
    PuzzlePillarIndicator* indicator = nullptr;
    Animator* animator = nullptr;
    SceneObject* ring = nullptr;
    std::vector<Ref<Transform>> pieces;
};

TEST_F(PerspectiveTest, DistanceAndViewDecideTheZoneThePiecesAndTheRing)
{
    // Defaults: solution zone 0.25 m, nearby zone 0.5 m, 15° of view; borders are inside.
    const struct Case {
        float distance, yaw;
        Zone zone;
        float assembly; // of the pieces after one frame there
        float ring;
    } cases[] = {
        {0.0f, 0, Zone::SolutionValidView, 1.0f, 0.5f},
        {0.25f, 15, Zone::SolutionValidView, 0.5f, 0.5f}, // both borders at once
        {0.25f, 15.5f, Zone::SolutionInvalidView, 0.5f, 0.0f},
        {0.25f, -40, Zone::SolutionInvalidView, 0.5f, 0.0f},
        {0.375f, 0, Zone::Nearby, 0.25f, 0.75f},
        {0.5f, 90, Zone::Nearby, 0.0f, 1.0f}, // the angle does not matter outside the solution zone
        {0.5001f, 0, Zone::Outside, 0.0f, 0.0f},
        {3.0f, 0, Zone::Outside, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " m, " << c.yaw << "°");
        Puzzle();
        const Vector3 at = kViewPoint + Vector3(0, 0, -c.distance); // straight back from the pieces
        Stand(at, c.yaw);
        const PerspectivePuzzleSolver::ViewGeometry g = solver->Evaluate(at, eye->transform().forward());
        EXPECT_EQ(g.zone, c.zone);
        EXPECT_NEAR(g.normalizedDistance, std::min(c.distance / 0.5f, 1.0f), 1e-5f);
        Step();
        // Holding pulls the pieces on by the held fraction; one frame of it is 1/60 of the way.
        const float held = c.zone == Zone::SolutionValidView ? 1.0f / 60.0f : 0.0f;
        EXPECT_NEAR(Assembly("Solver"), 1.0f - (1.0f - c.assembly) * (1.0f - held), 1e-4f);
        const Vector3 p = pieces[1]->localPosition();
        const float f = static_cast<float>(Assembly("Solver"));
        EXPECT_LT(Vector3::Distance(p, Vector3::Lerp({-1, -0.2f, 2}, {0.3f, 0, 0}, f)), 1e-4f);
        EXPECT_LT(Quaternion::Angle(pieces[1]->localRotation(), Quaternion::Lerp(Quaternion::Euler(0, 90, 0), Quaternion::identity, f)), 0.05f);
        EXPECT_NEAR(pieces[1]->localScale().x, 2.0f - f, 1e-4f);
        EXPECT_NEAR(ring->transform().localScale().x, c.ring, 1e-4f);
        Lifecycle::DestroyNow(*root_);
    }
}

TEST_F(PerspectiveTest, HoldingTheViewSolvesAfterTheHoldTimeWithTheLeadUpOnTheWay)
{
    AudioService::backend().ClearRecord();
    Puzzle();
    Step(); // the first frame: the puzzle wakes and takes its sounds
    Stand(kViewPoint, 0);
    Step(7); // 0.117 s held: 0.883 s left, not yet under the 0.87 s of the lead-up
    EXPECT_TRUE(solver->IsInSolutionViewZone());
    EXPECT_EQ(Plays("perspective_pillar_rumble"), 1);
    EXPECT_EQ(Plays("perspective_pillar_leadup"), 0);
    Step(); // 0.133 s
    EXPECT_EQ(Plays("perspective_pillar_leadup"), 1);

    // Looking away, or stepping out, starts the hold again; leaving the nearby zone ends the
    // rumble, turning away ends the lead-up.
    Stand(kViewPoint, 30);
    Step();
    EXPECT_EQ(solver->timeInSolutionViewZone, 0.0f);
    EXPECT_FALSE(solver->leadupPlaying);
    EXPECT_TRUE(solver->rumblePlaying);
    Stand(kViewPoint + Vector3(0, 0, -1), 0);
    Step();
    EXPECT_FALSE(solver->rumblePlaying);
    Stand(kViewPoint, 0);
    Step(58);
    EXPECT_FALSE(solver->IsSolved()) << "58 frames are less than the second to hold";
    Step(3);
    ASSERT_TRUE(solver->IsSolved());
    EXPECT_FALSE(solver->rumblePlaying);
    EXPECT_FALSE(solver->GetFinsihedSolvedAnimation());
    Step();
    EXPECT_EQ(animator->GetCurrentStateName(), "Solve");

    Step(58);
    EXPECT_FALSE(solver->GetFinsihedSolvedAnimation());
    EXPECT_EQ(solvedEvents, 0);
    Step(4);
    EXPECT_TRUE(solver->GetFinsihedSolvedAnimation());
    EXPECT_EQ(solvedEvents, 1);
    EXPECT_EQ(Assembly("Solver"), 1.0);
    EXPECT_EQ(solver->transform().parent()->sceneObject()->name, "Head") << "moved under the indicator's parent";
    Stand(kViewPoint + Vector3(0, 0, -3), 0);
    Step(10);
    EXPECT_EQ(solvedEvents, 1);
    EXPECT_EQ(pieces[0]->localPosition(), Vector3::zero) << "a solved puzzle ignores the camera";
}

TEST_F(PerspectiveTest, ReadyToSolveWaitsForItsPlaySpaceAndTheSpawnAnimation)
{
    int ready = 0;
    events->perspectivePuzzleReadyToSolve.Add([&](PerspectivePuzzleSolver*) { ++ready; });
    // Either may come last; the event waits for both, and comes once.
    for (const bool spawnFirst : {true, false}) {
        SCOPED_TRACE(spawnFirst ? "spawn animation first" : "play space first");
        ready = 0;
        PlaySpace::currentPlaySpace = nullptr;
        auto* playSpace = Make("2")->AddComponent<PlaySpace>();
        Root("Group");
        root_->transform().SetParent(&playSpace->transform(), false);
        solver = Make("Solver", root_)->AddComponent<PerspectivePuzzleSolver>();
        Wake();
        Step(3);
        if (spawnFirst) solver->PuzzleSpawnAnimationDone();
        else PlaySpace::currentPlaySpace = playSpace;
        Step(3);
        EXPECT_EQ(ready, 0);
        if (spawnFirst) PlaySpace::currentPlaySpace = playSpace;
        else solver->PuzzleSpawnAnimationDone();
        Step(3);
        EXPECT_EQ(ready, 1);
        Lifecycle::DestroyNow(*playSpace->sceneObject());
    }
}

TEST_F(PerspectiveTest, APrerequisiteGatesTheSolveAndPlaysThePartialTrigger)
{
    Puzzle(kTwoPieces, "First");
    Ref<PerspectivePuzzleSolver> first = solver;
    SceneObject* firstRoot = root_;
    Puzzle();
    auto* stub = Make("Stub")->AddComponent<StubSolver>();
    // A perspective prerequisite, a solver of another kind and an entry that names nothing.
    solver->mustBeSolvedFirst = {first, stub, nullptr};
    Log::ClearRecord();
    Stand(kViewPoint, 0);
    Step();
    EXPECT_TRUE(first->isPartialPuzzle);
    EXPECT_EQ(Log::CountContaining("is not a perspective puzzle"), 1);
    EXPECT_EQ(Log::CountContaining("is none"), 1);
    Step(70);
    EXPECT_TRUE(first->IsSolved());
    EXPECT_FALSE(solver->IsSolved()) << "the stub is still unsolved";
    EXPECT_EQ(Assembly("Solver"), 0.0) << "an unmet prerequisite leaves the pieces alone";
    stub->solved = true;
    Step(130);
    EXPECT_TRUE(solver->GetFinsihedSolvedAnimation());
    // The first puzzle's pillar heard "partial", as a prerequisite's does.
    EXPECT_EQ(firstRoot->transform().Find("Pillar")->sceneObject()->GetComponent<Animator>()->GetCurrentStateName(),
              "Partial");
    EXPECT_EQ(animator->GetCurrentStateName(), "Solve");
}

TEST_F(PerspectiveTest, PiecesShareOneMaterialCopiedFromTheFirstPieceWithTheSlot)
{
    // The first piece has one material and another has two, so the slot is the second one; a
    // piece without a renderer is passed over.
    Puzzle({{{1, 0, 0}, {0, 0, 0}, 1}, {{0, 1, 0}, {0, 0, 0}, 0}, {{0, 0, 1}, {0, 0, 0}, 2}});
    Step();
    ASSERT_NE(solver->meshMaterial, nullptr);
    const Material* shared = solver->meshMaterial.get();
    auto* one = pieces[0]->sceneObject()->GetComponent<Renderer>();
    auto* two = pieces[2]->sceneObject()->GetComponent<Renderer>();
    EXPECT_EQ(one->sharedMaterials[0].get(), materials[0].get()) << "a one-material piece keeps its only one";
    EXPECT_EQ(two->sharedMaterials[0].get(), materials[2].get());
    EXPECT_EQ(two->sharedMaterials[1].get(), shared);
    EXPECT_EQ(solver->meshColorNormal, materials[1]->GetColor("_Color")) << "copied from the two-material piece's slot 1";
    // The glow colour follows the held fraction.
    solver->meshColorGlowing = Color::white;
    solver->MovePiecesHelper(1.0f, 0.5f);
    EXPECT_EQ(solver->meshMaterial->GetColor("_Color"), Color::Lerp(solver->meshColorNormal, Color::white, 0.5f));

    // No pieces at all: nothing to copy and nothing to move.
    Lifecycle::DestroyNow(*root_);
    Puzzle({});
    Stand(kViewPoint, 0);
    Step(130);
    EXPECT_EQ(solver->meshMaterial, nullptr);
    EXPECT_TRUE(solver->GetFinsihedSolvedAnimation());
}

TEST_F(PerspectiveTest, ZeroDurationsSolveAtOnceWithoutNaN)
{
    Puzzle();
    solver->secondsInSolutionZoneToSolve = 0;
    solver->secondsAnimateSolution = 0;
    solver->nearbyZoneRadius = 0;
    solver->solutionZoneRadius = 0;
    Step();
    Stand(kViewPoint, 0);
    Step();
    EXPECT_TRUE(solver->IsSolved());
    EXPECT_TRUE(solver->GetFinsihedSolvedAnimation());
    EXPECT_EQ(solvedEvents, 1);
    for (const Ref<Transform>& p : pieces) {
        EXPECT_FALSE(std::isnan(p->localPosition().x));
        EXPECT_EQ(p->localPosition(), Vector3::zero + (p == pieces[1] ? Vector3(0.3f, 0, 0) : Vector3::zero));
    }
    EXPECT_FALSE(std::isnan(solver->GetPuzzleMeshesParent()->localPosition().x));
}

TEST_F(PerspectiveTest, ResetScattersTheSolvedPuzzleAndStopsItsAnimation)
{
    auto replacement = std::make_shared<PreparedScene>();
    replacement->objects.push_back(PlanObject{.name = "Whole Figure"});
    ObjectTemplate whole(replacement);
    Puzzle();
    solver->puzzleMeshSolutionReplacement = &whole;
    solver->SetSupportsReset(true);
    Step();
    const Vector3 scattered = pieces[1]->localPosition();
    // Solve, reset and solve twice over: one replacement, never a pile of them.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Stand(kViewPoint, 0);
        Step(130);
        ASSERT_TRUE(solver->GetFinsihedSolvedAnimation());
        ASSERT_NE(solver->Replacement(), nullptr);
        EXPECT_FALSE(pieces[0]->sceneObject()->activeSelf()) << "the replacement stands in for the pieces";
        solver->Reset();
        EXPECT_FALSE(solver->IsSolved());
        EXPECT_EQ(pieces[1]->localPosition(), scattered);
        EXPECT_FALSE(pieces[0]->sceneObject()->activeSelf());
        Step();
        EXPECT_TRUE(pieces[0]->sceneObject()->activeSelf()) << "revealed one per frame";
        EXPECT_FALSE(pieces[1]->sceneObject()->activeSelf());
        Step();
        EXPECT_TRUE(pieces[1]->sceneObject()->activeSelf());
        EXPECT_EQ(solver->Replacement(), nullptr);
        EXPECT_EQ(solver->GetPuzzleMeshesParent()->childCount(), 2u);
    }

    // Reset half way through the solved animation: it must not snap the pieces together.
    Stand(kViewPoint, 0);
    Step(61 + 30);
    ASSERT_TRUE(solver->IsSolved());
    ASSERT_FALSE(solver->GetFinsihedSolvedAnimation());
    const int before = solvedEvents;
    solver->Reset();
    Stand(kViewPoint + Vector3(0, 0, -3), 0);
    Step(60);
    EXPECT_FALSE(solver->IsSolved());
    EXPECT_FALSE(solver->GetFinsihedSolvedAnimation());
    EXPECT_EQ(solvedEvents, before);
    EXPECT_EQ(pieces[1]->localPosition(), scattered);
    EXPECT_EQ(solver->transform().parent()->sceneObject()->name, "Pillar") << "a puzzle that resets stays put";
}

TEST_F(PerspectiveTest, TheResetSequenceRescramblesOnceThePlayerStepsBackAndEndsWithThePlaySpace)
{
    Puzzle();
    auto* cycle = solver->sceneObject()->AddComponent<PerspectivePuzzleReset>();
    cycle->perspectivePuzzles = {solver, nullptr};
    cycle->secondsBeforeReset = 0.5f;
    cycle->minDistance = 2.5f; // the viewpoint is 2 m from the pieces
    Step(2);
    EXPECT_TRUE(solver->GetSupportsReset());
    EXPECT_EQ(cycle->perspectivePuzzles.size(), 1u) << "the empty entry is dropped";
    Stand(kViewPoint, 0);
    Step(130);
    ASSERT_TRUE(solver->GetFinsihedSolvedAnimation());
    EXPECT_EQ(animator->GetCurrentStateName(), "Partial") << "a puzzle that resets plays the partial solve";
    Step(40); // past the wait, but the player still stands 2 m from the pieces
    EXPECT_TRUE(solver->IsSolved());
    Stand(kViewPoint + Vector3(0, 0, -0.6f), 0); // 2.6 m
    Step();
    EXPECT_FALSE(solver->IsSolved());
    EXPECT_EQ(Assembly("Solver"), 0.0);

    // With the play space's logical puzzles all solved, the open puzzle is marked solved and
    // its pieces hidden one per frame, with no solved animation.
    Lifecycle::DestroyNow(*root_);
    solvedEvents = 0;
    auto* playSpace = Make("2")->AddComponent<PlaySpace>();
    Puzzle();
    root_->transform().SetParent(&playSpace->transform(), false);
    cycle = solver->sceneObject()->AddComponent<PerspectivePuzzleReset>();
    cycle->perspectivePuzzles = {solver};
    Step(3);
    playSpace->allLogicalPuzzlesSolved = true;
    Step();
    EXPECT_TRUE(solver->IsSolved());
    EXPECT_FALSE(solver->GetSupportsReset());
    EXPECT_TRUE(pieces[0]->sceneObject()->activeSelf());
    Step(2);
    EXPECT_FALSE(pieces[0]->sceneObject()->activeSelf());
    EXPECT_FALSE(pieces[1]->sceneObject()->activeSelf());
    EXPECT_FALSE(solver->GetFinsihedSolvedAnimation());
    EXPECT_EQ(solvedEvents, 0);
}

TEST_F(PerspectiveTest, ThePillarIndicatorTintsItsOwnCopyInLowerCaseColor)
{
    Puzzle();
    auto* r = indicator->sceneObject()->AddComponent<MeshRenderer>();
    Material light(Shader::Find("Indicator"));
    r->SetSharedMaterial(&light);
    indicator->indicator = r;
    Step();
    ASSERT_NE(r->sharedMaterial(), &light);
    EXPECT_EQ(r->sharedMaterial()->name, "PuzzlePillar Indicator");
    EXPECT_EQ(r->sharedMaterial()->GetColor("_color"), Color::red);
    indicator->_success = true;
    Step();
    EXPECT_EQ(r->sharedMaterial()->GetColor("_color"), Color::green);
}

} // namespace
