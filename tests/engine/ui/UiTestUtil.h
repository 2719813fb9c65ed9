#pragma once
// Small builders for UI tests: a canvas at a known scale and rectangles placed by their
// bottom-left corner in canvas units.

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace uitest {

// A canvas whose units are screen pixels (scale 1), or scaled from a reference resolution.
inline engine::SceneObject* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0)
{
    engine::SceneObject* o = engine::SceneObject::Create(name);
    o->AddComponent<engine::RectTransform>();
    auto* c = o->AddComponent<engine::Canvas>();
    c->uiScaleMode = engine::Canvas::ScaleMode::ConstantPixelSize;
    c->sortingOrder = sortingOrder;
    return o;
}

// A child with a RectTransform at (x, y) (bottom left, parent units) of size (w, h).
inline engine::SceneObject* MakeRect(const std::string& name, engine::SceneObject* parent, float x, float y, float w,
                                     float h)
{
    engine::SceneObject* o = engine::SceneObject::Create(name);
    o->transform().SetParent(&parent->transform(), false);
    auto* rt = o->AddComponent<engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.0f, 0.0f};
    rt->pivot = {0.0f, 0.0f};
    rt->anchoredPosition = {x, y};
    rt->sizeDelta = {w, h};
    return o;
}

} // namespace uitest
