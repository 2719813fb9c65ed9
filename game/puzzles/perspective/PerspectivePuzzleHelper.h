#pragma once
// The ring that marks a perspective puzzle: faces the solution viewpoint from the pieces and
// grows as the camera nears, so the player can tell where the puzzle wants to be seen from.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

class PerspectivePuzzleSolver;

class PerspectivePuzzleHelper : public engine::Component {
public:
    engine::Ref<engine::Transform> ringVisuals;               // from the scene data
    engine::Ref<PerspectivePuzzleSolver> perspectivePuzzleSolver; // set by Initialize
};
