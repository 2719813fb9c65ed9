#pragma once
// Shows its objects only to a camera on its front side (its back with checkFlipZ), so the parts
// of a lock do not show through from behind the door; optionally frozen once a puzzle is solved.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
class PuzzleSolverBase;

class DoorOneSidedView : public engine::Component {
public:
    // ---- From the scene data ----
    std::vector<engine::Ref<engine::SceneObject>> affectedObjects;
    bool checkFlipZ = false;
    engine::Ref<PuzzleSolverBase> disableWhenSolved;

    void Update() override;
};
