#include "game/puzzles/doors/DoorPuzzleUnlocker.h"

#include "engine/data/ContentRules.h"
#include "engine/data/TypeRegistry.h"
#include "game/puzzles/PuzzleSolverBase.h"
#include "game/puzzles/doors/DoorPuzzleHandleAutomatic.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleUnlocker, engine::Component, lockToUnlock, unlockWhenSolved)

namespace {

bool IsA(const PlanComponent& c, const char* typeName)
{
    const TypeInfo* type = TypeRegistry::FindByName(typeName);
    return c.type && type && c.type->IsA(*type);
}

// Only the scene unlocks an automatic handle, so in a door nothing unlocks, its door stays shut
// for good. A lock template on its own is a building block and is left alone.
const bool kRules = [] {
    ContentRules::RegisterInPlan("DoorPuzzleHandleAutomatic", [](const PreparedScene& plan, size_t lock,
                                                                 std::vector<ContentRules::Finding>& out) {
        bool inDoor = false, unlocked = false;
        for (const PlanComponent& c : plan.components) {
            if (IsA(c, "PuzzleManagerDoor")) inDoor = true;
            if (!IsA(c, "DoorPuzzleUnlocker")) continue;
            if (const nlohmann::json* target = ContentRules::Field(c, "lockToUnlock"))
                if (ContentRules::ReferencedComponent(plan, c, *target) == static_cast<int64_t>(lock)) unlocked = true;
        }
        if (inDoor && !unlocked)
            out.push_back({false, "isUnlocked",
                           "no DoorPuzzleUnlocker in this file names this lock in lockToUnlock, so its door never opens"});
    });
    return true;
}();

} // namespace

void DoorPuzzleUnlocker::Update()
{
    DoorPuzzleHandleAutomatic* lock = lockToUnlock.get();
    if (!lock || lock->isUnlocked) return;
    for (const Ref<PuzzleSolverBase>& ref : unlockWhenSolved)
        if (PuzzleSolverBase* watched = ref.get(); watched && !watched->IsSolved()) return;
    lock->SetIsUnlocked(true);
}
