#include "game/physics/PressurePlatePuzzleSolver.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/ContentRules.h"
#include "engine/data/TypeRegistry.h"
#include "game/physics/PressurePlate.h"

using namespace engine;
using Mode = PressurePlatePuzzleSolver::PUZZLE_MODE;

ENGINE_ENUM(PressurePlatePuzzleSolver::PUZZLE_MODE, PRESS_ALL_ONCE, PRESS_ALL_ONCE_TIMED, PRESS_TO_FLIP_ALL_OTHERS,
            PRESS_ALL_SIMULTANEOUSLY, PRESS_ALL_ORDERED)
ENGINE_FIELDS(PressurePlatePuzzleSolver, PuzzleSolverBase, pressurePlates, puzzleMode, timeValidUntilSolved)
ENGINE_STATE(PressurePlatePuzzleSolver, currentTimeValid, nextOrderedPlateIndex, isSolved, puzzleCompletion)

namespace {

// A plate puzzle needs each of its plates once: a missing one can never be pressed, and one
// named twice counts its presses twice.
const bool kRules = [] {
    ContentRules::Register("PressurePlatePuzzleSolver", [](const PlanComponent& c, std::vector<ContentRules::Finding>& out) {
        const nlohmann::json* plates = ContentRules::Field(c, "pressurePlates");
        if (!plates || !plates->is_array()) return;
        for (size_t k = 0; k < plates->size(); ++k) {
            const std::string at = "entry " + std::to_string(k);
            const auto seen = plates->begin() + static_cast<std::ptrdiff_t>(k);
            if ((*plates)[k].is_null()) out.push_back({true, "pressurePlates", at + " names no plate"});
            else if (std::find(plates->begin(), seen, (*plates)[k]) != seen)
                out.push_back({true, "pressurePlates", at + " names a plate the list already has"});
        }
    });
    return true;
}();

} // namespace

void PressurePlatePuzzleSolver::Start()
{
    for (const Ref<PressurePlate>& ref : pressurePlates) {
        PressurePlate* plate = ref.get();
        if (!plate) continue;
        plate->onPlayerTriggerEnter.Add(this, &PressurePlatePuzzleSolver::PressurePlatePlayerTriggerEnter);
        plate->onPlayerTriggerExit.Add(this, &PressurePlatePuzzleSolver::PressurePlatePlayerTriggerExit);
        plate->onObjectTriggerEnter.Add(this, &PressurePlatePuzzleSolver::PressurePlateObjectTriggerEnter);
        plate->onObjectTriggerExit.Add(this, &PressurePlatePuzzleSolver::PressurePlateObjectTriggerExit);
    }
    subscribed_ = true;
}

void PressurePlatePuzzleSolver::OnDestroy()
{
    if (!subscribed_) return;
    for (const Ref<PressurePlate>& ref : pressurePlates) {
        PressurePlate* plate = ref.get();
        if (!plate) continue;
        plate->onPlayerTriggerEnter.Remove(this, &PressurePlatePuzzleSolver::PressurePlatePlayerTriggerEnter);
        plate->onPlayerTriggerExit.Remove(this, &PressurePlatePuzzleSolver::PressurePlatePlayerTriggerExit);
        plate->onObjectTriggerEnter.Remove(this, &PressurePlatePuzzleSolver::PressurePlateObjectTriggerEnter);
        plate->onObjectTriggerExit.Remove(this, &PressurePlatePuzzleSolver::PressurePlateObjectTriggerExit);
    }
}

// ---- contacts ------------------------------------------------------------------------------

void PressurePlatePuzzleSolver::DeactivateIfEmpty(PressurePlate& plate)
{
    // Only a plate that is active lets go: a second exit of the same contact stays quiet.
    if (plate.GetIsActive() && plate.GetAmountCollidersInsideTrigger() == 0) plate.DeactivatePlate();
}

void PressurePlatePuzzleSolver::PressurePlatePlayerTriggerEnter(PressurePlate* plate, PlayerAvatar*)
{
    if (IgnoreTriggers() || !plate) return;
    switch (puzzleMode) {
    case Mode::PRESS_ALL_ONCE:
    case Mode::PRESS_ALL_ONCE_TIMED:
    case Mode::PRESS_ALL_SIMULTANEOUSLY: plate->ActivatePlate(); break;
    case Mode::PRESS_TO_FLIP_ALL_OTHERS:
        for (const Ref<PressurePlate>& other : pressurePlates)
            if (PressurePlate* p = other.get(); p && p != plate) p->ActivatePlate();
        break;
    case Mode::PRESS_ALL_ORDERED: {
        const int count = static_cast<int>(pressurePlates.size());
        if (plate->GetIsActive() || nextOrderedPlateIndex >= count) break;
        if (pressurePlates[static_cast<size_t>(nextOrderedPlateIndex)].get() == plate) {
            plate->ActivatePlate();
            ++nextOrderedPlateIndex;
            break;
        }
        // Out of order: this plate and every one pressed so far go out, and the order restarts.
        plate->DeactivatePlate();
        for (int i = 0; i < nextOrderedPlateIndex; ++i)
            if (PressurePlate* p = pressurePlates[static_cast<size_t>(i)].get()) p->DeactivatePlate();
        nextOrderedPlateIndex = 0;
        break;
    }
    }
}

void PressurePlatePuzzleSolver::PressurePlatePlayerTriggerExit(PressurePlate* plate, PlayerAvatar*)
{
    if (IgnoreTriggers() || !plate) return;
    // A plate that was never pressed has nothing to drain.
    if (puzzleMode == Mode::PRESS_ALL_ONCE_TIMED && plate->GetIsActive()) plate->StartPlateTimer();
    if (puzzleMode == Mode::PRESS_ALL_SIMULTANEOUSLY) DeactivateIfEmpty(*plate);
}

void PressurePlatePuzzleSolver::PressurePlateObjectTriggerEnter(PressurePlate* plate, PhysicsObject*)
{
    if (IgnoreTriggers() || !plate) return;
    if (puzzleMode == Mode::PRESS_ALL_ONCE || puzzleMode == Mode::PRESS_ALL_SIMULTANEOUSLY) plate->ActivatePlate();
}

void PressurePlatePuzzleSolver::PressurePlateObjectTriggerExit(PressurePlate* plate, PhysicsObject*)
{
    if (IgnoreTriggers() || !plate) return;
    if (puzzleMode == Mode::PRESS_ALL_SIMULTANEOUSLY) DeactivateIfEmpty(*plate);
}

// ---- solving -------------------------------------------------------------------------------

bool PressurePlatePuzzleSolver::IsSolved()
{
    if (isSolved) return true;
    if (lastPolledFrame_ == Time::frameCount) return false;
    lastPolledFrame_ = Time::frameCount;
    int active = 0;
    bool allActive = true;
    for (const Ref<PressurePlate>& ref : pressurePlates) {
        const PressurePlate* plate = ref.get();
        if (plate && plate->GetIsActive()) ++active;
        else allActive = false;
    }
    // The +1 keeps the completion below 1 until the hold time has passed.
    puzzleCompletion = static_cast<float>(active) / static_cast<float>(pressurePlates.size() + 1);
    if (!allActive) {
        currentTimeValid = 0.0f;
        return false;
    }
    for (const Ref<PressurePlate>& ref : pressurePlates) {
        PressurePlate* plate = ref.get();
        // The solved look comes once, when all are first active together, and stays.
        if (!solvedLookShown_) plate->SetPuzzleSolved(true);
        plate->StopTimer();
    }
    solvedLookShown_ = true;
    currentTimeValid += Time::deltaTime;
    if (timeValidUntilSolved <= currentTimeValid) isSolved = true;
    return isSolved;
}

float PressurePlatePuzzleSolver::GetCompletionPercentage()
{
    if (isSolved) return 1.0f;
    if (puzzleMode == Mode::PRESS_TO_FLIP_ALL_OTHERS || puzzleMode == Mode::PRESS_ALL_SIMULTANEOUSLY) return 0.0f;
    return puzzleCompletion;
}

