#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_ENUM(Slider::Direction, LeftToRight, RightToLeft, BottomToTop, TopToBottom)
ENGINE_FIELDS(Slider, Selectable, fillRect, handleRect, direction, minValue, maxValue, wholeNumbers, value)

float Slider::ClampValue(float v) const
{
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (!std::isfinite(v)) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

float Slider::normalizedValue() const
{
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify)
{
    const float next = ClampValue(v);
    const bool changed = next != value;
    value = next;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value);
}

void Slider::UpdateVisuals()
{
    const float t = normalizedValue();
    const int axis = vertical() ? 1 : 0;
    if (RectTransform* fill = fillRect.get()) {
        Vector2 lo{0.0f, 0.0f}, hi{1.0f, 1.0f};
        if (reversed()) lo[axis] = 1.0f - t;
        else hi[axis] = t;
        fill->anchorMin = lo;
        fill->anchorMax = hi;
    }
    if (RectTransform* handle = handleRect.get()) {
        const float at = reversed() ? 1.0f - t : t;
        handle->anchorMin[axis] = at;
        handle->anchorMax[axis] = at;
    }
}

Rect Slider::SlideArea() const
{
    // The handle travels over its parent's rectangle; without a handle, the fill's parent's.
    for (RectTransform* rt : {handleRect.get(), fillRect.get()}) {
        if (!rt) continue;
        if (Transform* parent = rt->transform().parent())
            if (auto* area = parent->sceneObject()->GetComponent<RectTransform>()) return area->screenRect();
    }
    auto* own = GetComponent<RectTransform>();
    return own ? own->screenRect() : Rect();
}

void Slider::UpdateFromPointer(Vector2 p)
{
    const Rect area = SlideArea();
    const int axis = vertical() ? 1 : 0;
    const float length = axis ? area.height : area.width;
    if (length <= 0.0f) return;
    float t = ((axis ? p.y : p.x) - grabOffset_ - (axis ? area.y : area.x)) / length;
    if (reversed()) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& e)
{
    Selectable::OnPointerDown(e);
    if (!IsInteractable()) return;
    // Pressing the handle itself keeps it under the pointer; pressing beside it jumps there.
    grabOffset_ = 0.0f;
    if (RectTransform* handle = handleRect.get()) {
        const Rect h = handle->screenRect();
        if (h.Contains(e.position)) grabOffset_ = vertical() ? e.position.y - h.center().y : e.position.x - h.center().x;
    }
    UpdateFromPointer(e.position);
}

void Slider::OnBeginDrag(PointerEventData& e)
{
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::OnDrag(PointerEventData& e)
{
    if (IsInteractable()) UpdateFromPointer(e.position);
}

void Slider::Start()
{
    value = ClampValue(value);
    UpdateVisuals();
}

void Slider::LateUpdate()
{
    Selectable::LateUpdate();
    UpdateVisuals(); // code and data may write value or the range directly
}

} // namespace engine
