#include "game/puzzles/perspective/PerspectivePuzzleReset.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "game/puzzles/perspective/PerspectivePuzzleSolver.h"
#include "game/world/CameraRigManager.h"
#include "game/world/PlaySpace.h"

using namespace engine;

ENGINE_FIELDS(PerspectivePuzzleReset, engine::Component, perspectivePuzzles, secondsBeforeReset, minDistance)
ENGINE_STATE(PerspectivePuzzleReset, mainCamera, currentIndex)

void PerspectivePuzzleReset::Start() { StartRoutine(ResetSequence()); }

void PerspectivePuzzleReset::ReleaseAll()
{
    for (const Ref<PerspectivePuzzleSolver>& p : perspectivePuzzles)
        if (PerspectivePuzzleSolver* puzzle = p.get()) puzzle->SetSupportsReset(false);
}

bool PerspectivePuzzleReset::DropNone()
{
    // Entries that name nothing (bad data, or destroyed since) take no turn.
    std::erase_if(perspectivePuzzles, [](const Ref<PerspectivePuzzleSolver>& p) { return !p; });
    return !perspectivePuzzles.empty();
}

bool PerspectivePuzzleReset::LogicalPuzzlesSolved() const
{
    const PlaySpace* playSpace = playSpace_.get();
    return playSpace && playSpace->GetAllLogicalPuzzlesSolved();
}

Routine PerspectivePuzzleReset::ResetSequence()
{
    co_await NextFrame();
    if (CameraRigManager* rig = CameraRigManager::GetInstance()) mainCamera = rig->GetMainCamera();
    if (!mainCamera) mainCamera = Camera::main();
    if (!DropNone()) co_return;
    for (size_t i = 0; i < perspectivePuzzles.size(); ++i) {
        perspectivePuzzles[i]->SetSupportsReset(true);
        if (i > 0) perspectivePuzzles[i]->sceneObject()->SetActive(false);
    }
    playSpace_ = GetComponentInParent<PlaySpace>(true);
    currentIndex = 0;

    for (;;) {
        // Watch the current puzzle until it is solved, or the play space is done with puzzles.
        for (;;) {
            if (!DropNone()) co_return;
            currentIndex = std::min<int32_t>(currentIndex, static_cast<int32_t>(perspectivePuzzles.size()) - 1);
            PerspectivePuzzleSolver* current = perspectivePuzzles[static_cast<size_t>(currentIndex)].get();
            if (current->IsSolved()) break;
            if (LogicalPuzzlesSolved()) {
                ReleaseAll();
                current->SetAsSolvedAndHide();
                co_return;
            }
            co_await NextFrame();
        }
        co_await Seconds(secondsBeforeReset);
        currentIndex = (currentIndex + 1) % static_cast<int32_t>(std::max<size_t>(perspectivePuzzles.size(), 1));
        // Place it once the player stands far enough from it.
        for (;;) {
            if (!DropNone()) co_return;
            currentIndex = std::min<int32_t>(currentIndex, static_cast<int32_t>(perspectivePuzzles.size()) - 1);
            PerspectivePuzzleSolver* next = perspectivePuzzles[static_cast<size_t>(currentIndex)].get();
            const Transform* pieces = next->GetPuzzleMeshesParent();
            const Camera* camera = mainCamera.get();
            const bool tooClose = pieces && camera &&
                                  Vector3::Distance(pieces->position(), camera->transform().position()) < minDistance;
            if (!tooClose) {
                next->sceneObject()->SetActive(true);
                next->Reset();
                break;
            }
            if (LogicalPuzzlesSolved()) {
                ReleaseAll();
                co_return;
            }
            co_await NextFrame();
        }
    }
}
