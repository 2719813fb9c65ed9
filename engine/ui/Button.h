#pragma once
// A push button: onClick is raised when a pointer is pressed and released over it while it
// is interactable. Its label is the Text among its children.

#include "engine/core/Callbacks.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
public:
    Callbacks<> onClick;

    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(PointerEventData&) override;
    // As a click would: nothing when not interactable.
    void Press();
};

} // namespace engine
