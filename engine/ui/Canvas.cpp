#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/core/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

ENGINE_ENUM(Canvas::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
ENGINE_ENUM(Canvas::ScreenMatchMode, MatchWidthOrHeight, Expand, Shrink)
ENGINE_FIELDS(Canvas, Component, uiScaleMode, referenceResolution, matchWidthOrHeight, constantScaleFactor,
              sortingOrder, overrideSorting, screenMatchMode, referenceFollowsOrientation)

float Canvas::ScaleFor(Vector2 screen) const
{
    float scale = 1.0f;
    if (uiScaleMode == ScaleMode::ConstantPixelSize) {
        scale = constantScaleFactor;
    } else {
        Vector2 reference = referenceResolution;
        if (!(reference.x > 0.0f && reference.y > 0.0f && screen.x > 0.0f && screen.y > 0.0f)) return 1.0f;
        // A square screen has no orientation to follow.
        if (referenceFollowsOrientation && screen.x != screen.y && (screen.y > screen.x) != (reference.y > reference.x))
            reference = {reference.y, reference.x};
        const float byWidth = screen.x / reference.x, byHeight = screen.y / reference.y;
        switch (screenMatchMode) {
        case ScreenMatchMode::Expand: scale = std::min(byWidth, byHeight); break;
        case ScreenMatchMode::Shrink: scale = std::max(byWidth, byHeight); break;
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blending in log space keeps a half-and-half match fair: doubling the width and
            // halving the height leaves the scale at 1.
            const float t = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.0f, 1.0f) : 0.0f;
            scale = std::exp2(std::log2(byWidth) + (std::log2(byHeight) - std::log2(byWidth)) * t);
            break;
        }
        }
    }
    // A file's zero, negative or absurd numbers must not collapse or blow up the interface.
    return std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
}

float Canvas::scaleFactor() const
{
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    return ScaleFor({static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
}

Rect Canvas::pixelRectInUnits() const
{
    const float s = scaleFactor();
    return Rect(0.0f, 0.0f, static_cast<float>(Screen::width) / s, static_cast<float>(Screen::height) / s);
}

bool Canvas::isRootCanvas() const
{
    const Transform* parent = transform().parent();
    return !parent || !parent->sceneObject()->GetComponentInParent<Canvas>(true);
}

Canvas* Canvas::rootCanvas() const
{
    Canvas* root = const_cast<Canvas*>(this);
    for (Transform* t = transform().parent(); t; t = t->parent())
        if (auto* c = t->sceneObject()->GetComponent<Canvas>()) root = c;
    return root;
}

void Canvas::Awake()
{
    if (!GetComponent<RectTransform>()) sceneObject()->AddComponent<RectTransform>();
    UiSystem::Ensure();
}

void Canvas::OnEnable()
{
    if (std::find(active_.begin(), active_.end(), this) == active_.end()) active_.push_back(this);
    UiSystem::Ensure();
}

void Canvas::OnDisable() { std::erase(active_, this); }

} // namespace engine
