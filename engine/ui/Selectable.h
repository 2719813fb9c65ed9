#pragma once
// Base of the widgets a pointer can operate (Button, Toggle, Slider, Dropdown): whether it is
// interactable, and the colour tint of its target graphic in the normal, highlighted
// (pointer over it), pressed and disabled states.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

struct ColorBlock {
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;
};

class Selectable : public Component, public IPointerHandler {
public:
    enum class Transition : int32_t { None = 0, ColorTint = 1 };
    enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };

    bool interactable = true;
    Transition transition = Transition::ColorTint;
    ColorBlock colors;
    Ref<Graphic> targetGraphic; // the Graphic on the same object when not set

    // Interactable, enabled, active, and no canvas group above it says otherwise.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_ > 0; }
    bool isPointerDown() const { return pointerDown_; }

    uint32_t pointerEvents() const override { return kPointerEnter | kPointerExit | kPointerDown | kPointerUp; }
    void OnPointerEnter(PointerEventData&) override;
    void OnPointerExit(PointerEventData&) override;
    void OnPointerDown(PointerEventData&) override;
    void OnPointerUp(PointerEventData&) override;

    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;
    // Applies the tint for the present state at once.
    void RefreshTint();

private:
    int pointerInside_ = 0;
    bool pointerDown_ = false;
};

} // namespace engine
