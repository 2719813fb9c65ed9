#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/AudioService.h"
#include "engine/core/Log.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/ContentRules.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/SceneManager.h"
#include "engine/data/SceneLoader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/query/WalkQueries.h"
#include "game/physics/PressurePlate.h"
#include "game/physics/PressurePlatePuzzleSolver.h"
#include "game/player/PlayerAvatar.h"
#include "tests/engine/TempDir.h"
#include "game/puzzles/PuzzleManagerLogical.h"
#include "tests/game/physics/PhysicsFixture.h"

using namespace engine;
using namespace physicstest;
using Mode = PressurePlatePuzzleSolver::PUZZLE_MODE;

namespace {

class PressurePlateTest : public PhysicsTest {
protected:
    static constexpr float kSpacing = 2.0f;

    // Three plates in a row 2 m apart, with indicators, a button and a solver; an avatar body
    // and a crate wait far away until a step moves them onto a plate.
    void Build(Mode mode, float timerDuration = 1.0f, float hold = 0.0f)
    {
        solverObject = Make("Puzzle", nullptr, false);
        solver = solverObject->AddComponent<PressurePlatePuzzleSolver>();
        solver->puzzleMode = mode;
        solver->timeValidUntilSolved = hold;
        for (int i = 0; i < 3; ++i) {
            SceneObject* o = Make("Plate " + std::to_string(i), solverObject);
            o->transform().SetPosition({kSpacing * i, 0, 0});
            auto* volume = o->AddComponent<BoxCollider>();
            volume->size = {1, 0.2f, 1};
            volume->isTrigger = true;
            o->AddComponent<PhysicsObject>()->canBeHeldByPlayer = false;
            auto* plate = o->AddComponent<PressurePlate>();
            plate->timerDuration = timerDuration;
            for (const char* name : {"Indicator", "Volume"}) {
                SceneObject* indicator = Make(name, o);
                auto* renderer = indicator->AddComponent<MeshRenderer>();
                auto m = std::make_unique<Material>(Shader::Find(std::string(name) == "Volume" ? "PressureIndicator/Volume" : "PressureIndicator"));
                renderer->SetSharedMaterial(m.get());
                materials.push_back(std::move(m));
                (std::string(name) == "Volume" ? plate->pressureButtonIndicatorVolume : plate->pressureButtonIndicator) = renderer;
            }
            plates.push_back(plate);
            solver->pressurePlates.emplace_back(plate);
        }
        solverObject->SetActive(true);
        solver->PuzzleSpawnAnimationDone();
        SceneObject* body = Make("Avatar", nullptr, false);
        body->transform().SetPosition(kAway);
        auto* box = body->AddComponent<BoxCollider>();
        box->size = {0.3f, 0.3f, 0.3f};
        box->isTrigger = true;
        body->AddComponent<PlayerAvatar>();
        body->SetActive(true);
        avatar = body;
        crate = Crate("Crate", kAway + Vector3{0, 0, 5}, 0.3f);
        StepPhysics(2);
    }

    // One step of a script: "P<i>" the avatar steps onto plate i, "P-" off every plate, "O<i>"
    // the crate is put on plate i, "O-" taken off (picked up), "W<n>" n frames pass.
    void Do(const std::string& step)
    {
        const char what = step[0];
        if (what == 'W') {
            Step(std::stoi(step.substr(1)));
            solver->IsSolved();
            return;
        }
        const bool off = step[1] == '-';
        const Vector3 onto = off ? kAway : Vector3{kSpacing * std::stoi(step.substr(1)), 0, 0};
        if (what == 'P') {
            avatar->transform().SetPosition(onto);
        } else if (off) {
            crate->SetHeldByPlayer(true);
            crate->myCollider->SetEnabled(false); // as the interaction does while it carries
            crate->transform().SetPosition(kAway + Vector3{0, 0, 5});
        } else {
            crate->SetHeldByPlayer(false);
            crate->myCollider->SetEnabled(true);
            crate->transform().SetPosition(onto);
        }
        StepPhysics(2);
        solver->IsSolved();
    }
    std::string Active() const
    {
        std::string out;
        for (size_t i = 0; i < plates.size(); ++i)
            if (plates[i]->GetIsActive()) out += std::to_string(i);
        return out.empty() ? "-" : out;
    }

    const Vector3 kAway{50, 0, 50};
    SceneObject* solverObject = nullptr;
    PressurePlatePuzzleSolver* solver = nullptr;
    std::vector<PressurePlate*> plates;
    SceneObject* avatar = nullptr;
    PhysicsObject* crate = nullptr;
};

TEST_F(PressurePlateTest, EachModeTurnsContactsIntoActivePlates)
{
    struct Case {
        const char* name;
        Mode mode;
        std::string script;   // steps, space separated
        std::string expected; // active plates after each step
        bool solved;
    };
    const Case cases[] = {
        {"all once: by the player or an object, stepping off keeps it", Mode::PRESS_ALL_ONCE, "P0 P- O2 P1", "0 0 02 012", true},
        {"timed: objects do nothing", Mode::PRESS_ALL_ONCE_TIMED, "O0 P1 P2", "- 1 12", false},
        {"flip all others", Mode::PRESS_TO_FLIP_ALL_OTHERS, "P0 P- P1", "12 12 012", true},
        {"flip: stepping off does nothing", Mode::PRESS_TO_FLIP_ALL_OTHERS, "P2 P-", "01 01", false},
        {"simultaneous: an object keeps its plate", Mode::PRESS_ALL_SIMULTANEOUSLY, "O0 P0 P- P1 P-", "0 0 0 01 0", false},
        {"simultaneous: picked off, the plate goes at once", Mode::PRESS_ALL_SIMULTANEOUSLY, "O1 O-", "1 -", false},
        {"ordered: a second step onto an active plate changes nothing", Mode::PRESS_ALL_ORDERED, "P0 P1 P0", "0 01 01", false},
        {"ordered: out of order resets it", Mode::PRESS_ALL_ORDERED, "P0 P2", "0 -", false},
        {"ordered: in order after a reset", Mode::PRESS_ALL_ORDERED, "P1 P0 P1 P2", "- 0 01 012", true},
        {"ordered: objects do nothing", Mode::PRESS_ALL_ORDERED, "O0", "-", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.mode);
        std::istringstream steps(c.script), expected(c.expected);
        for (std::string step, want; steps >> step && expected >> want;) {
            Do(step);
            EXPECT_EQ(Active(), want) << "after " << step;
        }
        EXPECT_EQ(solver->IsSolved(), c.solved);
        FreshProcess();
        plates.clear();
        materials.clear();
    }
}

TEST_F(PressurePlateTest, CompletionIsAFractionInThreeModesAndAllOrNothingInTwo)
{
    for (Mode mode : {Mode::PRESS_ALL_ONCE, Mode::PRESS_ALL_ONCE_TIMED, Mode::PRESS_ALL_ORDERED, Mode::PRESS_TO_FLIP_ALL_OTHERS,
                      Mode::PRESS_ALL_SIMULTANEOUSLY}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const bool fraction = mode != Mode::PRESS_TO_FLIP_ALL_OTHERS && mode != Mode::PRESS_ALL_SIMULTANEOUSLY;
        Build(mode, -1.0f, 0.5f);
        for (PressurePlate* p : plates) p->ActivatePlate();
        Step();
        solver->IsSolved();
        EXPECT_FLOAT_EQ(solver->GetCompletionPercentage(), fraction ? 0.75f : 0.0f);
        // Polled twice a frame, the hold still takes its 0.5 s (30 frames).
        for (int frame = 0; frame < 28; ++frame) {
            Step();
            solver->IsSolved();
            solver->IsSolved();
        }
        EXPECT_FALSE(solver->IsSolved());
        Step(2);
        EXPECT_TRUE(solver->IsSolved());
        EXPECT_FLOAT_EQ(solver->GetCompletionPercentage(), 1.0f);
        FreshProcess();
        plates.clear();
        materials.clear();
    }
}

TEST_F(PressurePlateTest, AllActiveShowsTheSolvedLookOnceAndForGood)
{
    Build(Mode::PRESS_ALL_ONCE, 1.0f, 10.0f);
    for (PressurePlate* p : plates) p->ActivatePlate();
    for (int frame = 0; frame < 70; ++frame) {
        Step();
        solver->IsSolved();
    }
    for (PressurePlate* p : plates) {
        EXPECT_TRUE(p->puzzleSolved);
        EXPECT_FALSE(p->pressureButtonIndicatorVolume->enabled());
        EXPECT_FLOAT_EQ(p->progressBarPercentage, 1.0f) << "filled, not restarted every poll";
    }
    plates[0]->DeactivatePlate();
    Step(70);
    EXPECT_FALSE(solver->IsSolved());
    EXPECT_TRUE(plates[0]->puzzleSolved) << "the look is not undone";
    EXPECT_FLOAT_EQ(solver->currentTimeValid, 0.0f);
}

TEST_F(PressurePlateTest, TimedPlatesDrainAfterThePlayerStepsOff)
{
    Build(Mode::PRESS_ALL_ONCE_TIMED, 0.5f);
    plates[2]->timerDuration = -1.0f;
    plates[1]->timerDuration = 0.0f;
    Do("P0");
    Step(70);
    EXPECT_FLOAT_EQ(plates[0]->progressBarPercentage, 1.0f);
    Do("P-");
    Step(14); // about half of the 0.5 s drain
    const float half = plates[0]->progressBarPercentage;
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.7f);
    EXPECT_TRUE(plates[0]->GetIsActive());
    // Back on before it ends: the drain stops and the indicator fills again.
    Do("P0");
    Step(70);
    EXPECT_TRUE(plates[0]->GetIsActive());
    EXPECT_FLOAT_EQ(plates[0]->progressBarPercentage, 1.0f);
    Do("P-");
    Step(40);
    EXPECT_FALSE(plates[0]->GetIsActive());
    EXPECT_EQ(plates[0]->material->GetFloat(PressurePlate::kPressureProperty), plates[0]->progressBarPercentage);

    // A negative duration never drains; no duration lets go at once, and the bar stays a number.
    Do("P2");
    Do("P-");
    Step(120);
    EXPECT_TRUE(plates[2]->GetIsActive());
    Do("P1");
    plates[1]->StartPlateTimer();
    EXPECT_FALSE(plates[1]->GetIsActive()) << "at once";
    Do("P-");
    Step(70);
    EXPECT_TRUE(std::isfinite(plates[1]->progressBarPercentage));
    EXPECT_FLOAT_EQ(plates[1]->progressBarPercentage, 0.0f);

    // A plate never pressed has no drain to start.
    plates[0]->progressBarPercentage = 0.0f;
    solver->PressurePlatePlayerTriggerExit(plates[0], nullptr);
    EXPECT_FALSE(plates[0]->timerRoutine.IsRunning());
}

TEST_F(PressurePlateTest, NothingHappensBeforeTheGroupHasAppeared)
{
    Build(Mode::PRESS_ALL_ONCE);
    solver->puzzleSpawnAnimationDone = false;
    Do("P0");
    EXPECT_EQ(Active(), "-");
    solver->PuzzleSpawnAnimationDone();
    Do("P-");
    Do("P0");
    EXPECT_EQ(Active(), "0");
    EXPECT_EQ(WalkQueries::Evaluate("plate.Plate 0.active", "").value.ToString(), "true");
    EXPECT_EQ(WalkQueries::Evaluate("plate.Plate 1.active", "").value.ToString(), "false");
    EXPECT_FALSE(WalkQueries::Evaluate("plate.Nowhere.active", "").found);
}

TEST_F(PressurePlateTest, TheContentsPlatePuzzlesAreWiredAndAPlateGlowsSoundsAndBursts)
{
    Content::SetRoot(THRESHOLD_SOURCE_CONTENT_DIR);
    const std::pair<const char*, Mode> puzzles[] = {
        {"PlatesPressAllOnce", Mode::PRESS_ALL_ONCE},     {"PlatesTimed", Mode::PRESS_ALL_ONCE_TIMED},
        {"PlatesFlipOthers", Mode::PRESS_TO_FLIP_ALL_OTHERS}, {"PlatesSimultaneous", Mode::PRESS_ALL_SIMULTANEOUSLY},
        {"PlatesOrdered", Mode::PRESS_ALL_ORDERED},
    };
    for (const auto& [name, mode] : puzzles) {
        SCOPED_TRACE(name);
        const Ref<ObjectTemplate> group = AssetDatabase::LoadTemplate(std::string("templates/puzzles/") + name + ".json");
        SceneObject* root = group ? Instantiate(group) : nullptr;
        ASSERT_NE(root, nullptr);
        auto* manager = root->GetComponent<PuzzleManagerLogical>();
        ASSERT_NE(manager, nullptr);
        auto* solver = manager->GetComponentInChildren<PressurePlatePuzzleSolver>();
        ASSERT_NE(solver, nullptr);
        EXPECT_EQ(solver->puzzleMode, mode);
        ASSERT_EQ(solver->pressurePlates.size(), 3u);
        for (const Ref<PressurePlate>& p : solver->pressurePlates) {
            ASSERT_TRUE(p);
            EXPECT_NE(p->GetComponent<PhysicsObject>(), nullptr);
        }
        Step();
        PressurePlate* plate = solver->pressurePlates[0].get();
        ASSERT_TRUE(plate->material);
        EXPECT_TRUE(plate->material->HasProperty(PressurePlate::kPressureProperty));
        EXPECT_TRUE(plate->materialVolume->HasProperty(PressurePlate::kPressureProperty));
        EXPECT_NE(plate->material.get(), solver->pressurePlates[1]->material.get()) << "each plate its own copy";

        plate->ActivatePlate();
        EXPECT_TRUE(AudioService::IsSoundGroupPlaying("pressure_plate_activate"));
        Step();
        ASSERT_NE(Find("Plate Burst"), nullptr);
        Step(70);
        EXPECT_FLOAT_EQ(plate->material->GetFloat(PressurePlate::kPressureProperty), 1.0f);
        EXPECT_FLOAT_EQ(plate->materialVolume->GetFloat(PressurePlate::kPressureProperty), 1.0f);
        Step(120);
        EXPECT_EQ(Find("Plate Burst"), nullptr) << "gone after its 3 s";

        // "[None]" is no sound group to look for: nothing plays and nothing is reported missing.
        plate->deactivateSound = PressurePlate::kNoSound;
        plate->DeactivatePlate();
        EXPECT_FALSE(Log::Contains("[None]"));
        FreshProcess();
    }
}

TEST_F(PressurePlateTest, TheContentCheckRejectsMissingAndRepeatedPlates)
{
    enginetest::TempDir dir;
    std::filesystem::create_directories(dir.path() / "templates");
    std::ofstream(dir / "templates/Plates.json") << R"({"name": "Plates", "components": [
        {"type": "PressurePlatePuzzleSolver", "pressurePlates": [{"ref": "a/PressurePlate"}, null, {"ref": "a/PressurePlate"}]}],
      "children": [{"id": "a", "name": "A", "components": [{"type": "PressurePlate"}]}]})";
    Content::SetRoot(dir.str());
    const auto plan = SceneLoader::PrepareTemplate("templates/Plates.json");
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(ContentRules::Check(*plan), 2);
    EXPECT_TRUE(Log::Contains("entry 1 names no plate"));
    EXPECT_TRUE(Log::Contains("entry 2 names a plate the list already has"));
    EXPECT_FALSE(Log::Contains("entry 0"));
}

} // namespace
