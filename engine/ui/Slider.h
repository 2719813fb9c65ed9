#pragma once
// A value between minValue and maxValue (whole numbers if asked) set by pressing or dragging
// along its handle's slide area; the fill and the handle follow the value.

#include <cstdint>

#include "engine/core/Callbacks.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Slider : public Selectable {
public:
    enum class Direction : int32_t { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
    Callbacks<float> onValueChanged;

    // Clamps (and rounds for whole numbers); raises onValueChanged when the value changes.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void SetNormalizedValue(float t);
    // The value a clamp and rounding would make of v.
    float ClampValue(float v) const;

    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerDrag | kPointerBeginDrag; }
    void OnPointerDown(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;

    void Start() override;
    void LateUpdate() override;
    // Moves the fill and the handle to the present value.
    void UpdateVisuals();

private:
    void Set(float v, bool notify);
    void UpdateFromPointer(Vector2 screenPosition);
    Rect SlideArea() const;
    bool vertical() const { return direction == Direction::BottomToTop || direction == Direction::TopToBottom; }
    bool reversed() const { return direction == Direction::RightToLeft || direction == Direction::TopToBottom; }
    float grabOffset_ = 0.0f; // pixels between the press and the handle's centre
};

} // namespace engine
