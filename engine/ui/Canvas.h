#pragma once
// The root of a screen-space user interface. It scales its children from a reference
// resolution to the screen (matching width, height or a blend of both) and orders itself
// against other canvases by sortingOrder. A nested canvas with overrideSorting draws (and
// takes pointers) as a layer of its own, above or below the others by its sortingOrder.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Canvas : public Component {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 referenceResolution{1280.0f, 720.0f};
    float matchWidthOrHeight = 0.5f; // 0 follows the width, 1 the height
    float constantScaleFactor = 1.0f;
    int sortingOrder = 0;
    bool overrideSorting = false; // nested canvases only

    // Canvas units to screen pixels, for the current screen size.
    float scaleFactor() const;
    // The root canvas's rectangle in its own units: (0, 0, screen / scaleFactor).
    Rect pixelRectInUnits() const;

    bool isRootCanvas() const;
    // The top canvas of this hierarchy (itself when it is a root).
    Canvas* rootCanvas() const;

    // Enabled canvases in active objects, in the order they were enabled.
    static const std::vector<Canvas*>& activeCanvases() { return active_; }

    // The scale for a screen of this size, exposed for layout tests.
    static float ComputeScale(ScaleMode mode, Vector2 reference, float match, float constant, Vector2 screen);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> active_;
};

} // namespace engine
