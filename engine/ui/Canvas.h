#pragma once
// The root of a screen-space user interface. It scales its children from a reference
// resolution to the screen (all of the reference on screen, the screen covered by it, or
// matching width, height or a blend of both) and orders itself against other canvases by
// sortingOrder. A nested canvas with overrideSorting draws (and takes pointers) as a layer of
// its own, above or below the others by its sortingOrder.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine {

class Canvas : public Component {
public:
    enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    // How a reference of another shape than the screen is brought to it. Expand keeps all of
    // the reference on screen (the canvas gains room along one side); Shrink fills the screen
    // with it (the canvas loses some along one side).
    enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
    Vector2 referenceResolution{1280.0f, 720.0f};
    // A portrait screen reads a landscape reference on its side (720 x 1280 for 1280 x 720),
    // and a landscape screen a portrait one: a layout that fits the short side of the
    // reference fits a phone held either way, at the same size.
    bool referenceFollowsOrientation = true;
    float matchWidthOrHeight = 0.5f; // MatchWidthOrHeight only: 0 follows the width, 1 the height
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

    // The scale these settings give a screen of this size (1 for settings that make none).
    float ScaleFor(Vector2 screen) const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<Canvas*> active_;
};

} // namespace engine
