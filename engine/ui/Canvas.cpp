#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

ENGINE_ENUM(Canvas::ScaleMode, ConstantPixelSize, ScaleWithScreenSize)
ENGINE_FIELDS(Canvas, Component, uiScaleMode, referenceResolution, matchWidthOrHeight, constantScaleFactor,
              sortingOrder, overrideSorting)

float Canvas::ComputeScale(ScaleMode mode, Vector2 reference, float match, float constant, Vector2 screen)
{
    if (mode == ScaleMode::ConstantPixelSize) return constant > 0.0f ? constant : 1.0f;
    if (reference.x <= 0.0f || reference.y <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return 1.0f;
    // Blending in log space keeps a half-and-half match fair: doubling the width and halving
    // the height leaves the scale at 1.
    const float logW = std::log2(screen.x / reference.x);
    const float logH = std::log2(screen.y / reference.y);
    const float t = std::clamp(match, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * t);
}

float Canvas::scaleFactor() const
{
    const Canvas* root = rootCanvas();
    if (root != this) return root->scaleFactor();
    return ComputeScale(uiScaleMode, referenceResolution, matchWidthOrHeight, constantScaleFactor,
                        {static_cast<float>(Screen::width), static_cast<float>(Screen::height)});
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
