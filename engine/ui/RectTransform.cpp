#include "engine/ui/RectTransform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine {

ENGINE_FIELDS(RectTransform, Component, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)

Rect RectTransform::ComputeRect(const Rect& parent) const
{
    const Vector2 lo{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    const Vector2 hi{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    const Vector2 size = (hi - lo) + sizeDelta;
    // The pivot sits at the anchored position measured from the pivot's point of the anchor box.
    const Vector2 anchorPoint{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
    const Vector2 pivotAt = anchorPoint + anchoredPosition;
    return Rect(pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y);
}

Canvas* RectTransform::rootCanvas() const
{
    Canvas* c = sceneObject()->GetComponentInParent<Canvas>(true);
    return c ? c->rootCanvas() : nullptr;
}

float RectTransform::scaleFactor() const
{
    const Canvas* c = rootCanvas();
    return c ? c->scaleFactor() : 1.0f;
}

Rect RectTransform::ParentCanvasRect() const
{
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (auto* rt = t->sceneObject()->GetComponent<RectTransform>()) return rt->canvasRect();
    }
    const float s = scaleFactor();
    return Rect(0.0f, 0.0f, static_cast<float>(Screen::width) / s, static_cast<float>(Screen::height) / s);
}

Rect RectTransform::canvasRect() const
{
    if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return canvas->pixelRectInUnits();
    return ComputeRect(ParentCanvasRect());
}

Rect RectTransform::rect() const
{
    const Rect r = canvasRect();
    return Rect(-pivot.x * r.width, -pivot.y * r.height, r.width, r.height);
}

Rect RectTransform::screenRect() const
{
    const Rect r = canvasRect();
    const float s = scaleFactor();
    return Rect(r.x * s, r.y * s, r.width * s, r.height * s);
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const
{
    const Rect r = screenRect();
    corners[0] = {r.xMin(), r.yMin(), 0.0f};
    corners[1] = {r.xMin(), r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.yMin(), 0.0f};
}

void RectTransform::Stretch()
{
    anchorMin = {0.0f, 0.0f};
    anchorMax = {1.0f, 1.0f};
    anchoredPosition = {0.0f, 0.0f};
    sizeDelta = {0.0f, 0.0f};
}

} // namespace engine
