#pragma once
// Who owns a pointer: the UI answers whether a screen position lands on one of its raycast
// targets, and the gesture recognisers leave such touches alone. The UI installs the test.

#include <functional>

#include "engine/math/Vector2.h"

namespace engine {

struct PointerRouting {
    // Screen pixels, origin bottom left. Unset means no UI: every touch goes to the game.
    static inline std::function<bool(Vector2)> isOverUi;

    static bool IsOverUi(Vector2 screenPosition) { return isOverUi && isOverUi(screenPosition); }
};

} // namespace engine
