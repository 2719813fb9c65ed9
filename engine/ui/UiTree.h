#pragma once
// The UI as drawn this frame: every enabled graphic of every canvas in draw order (canvas
// layers by sortingOrder, then hierarchy order), with its screen rectangle and what the
// canvas groups above it say. The renderer walks it forwards, pointer hit tests backwards.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Graphic;
class SceneObject;

struct UiElement {
    Graphic* graphic = nullptr;
    Rect screenRect;
    float scale = 1.0f;
    float groupAlpha = 1.0f;
    bool blocksRaycasts = true;
};

class UiTree {
public:
    static void Collect(std::vector<UiElement>& out);
    // The topmost raycast target under a screen point (its object), or null.
    static SceneObject* Raycast(Vector2 screenPosition, const std::vector<UiElement>& elements);
    static SceneObject* Raycast(Vector2 screenPosition);
};

} // namespace engine
