#pragma once
// A user-interface rectangle: anchors in the parent rectangle, a pivot, an anchored position
// and a size delta, in canvas units. It sits beside the object's Transform, which the UI does
// not read: screen-space layout is axis-aligned and comes from these fields alone.

#include "engine/core/Component.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0.0f, 0.0f};
    Vector2 sizeDelta{100.0f, 100.0f};

    // The rectangle relative to the pivot, in canvas units (x, y = -pivot * size).
    Rect rect() const;
    // Bottom left, top left, top right, bottom right, in screen pixels (z = 0).
    void GetWorldCorners(Vector3 corners[4]) const;
    // The rectangle in screen pixels, origin bottom left.
    Rect screenRect() const;
    // The rectangle in the root canvas's units, origin at its bottom left.
    Rect canvasRect() const;

    // Places this rectangle inside a parent rectangle (both in canvas units).
    Rect ComputeRect(const Rect& parent) const;

    // The parent's rectangle in canvas units: the parent RectTransform's, the root canvas's
    // own rectangle for a canvas, or the whole screen in canvas units.
    Rect ParentCanvasRect() const;

    // The canvas at the top of this hierarchy, or none outside any canvas.
    Canvas* rootCanvas() const;
    // Canvas units to screen pixels (1 outside any canvas).
    float scaleFactor() const;

    // Stretches over the whole parent: anchors 0..1, no offsets.
    void Stretch();
};

} // namespace engine
