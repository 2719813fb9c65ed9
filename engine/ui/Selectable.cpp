#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UiSystem.h"

namespace engine {

ENGINE_RECORD(ColorBlock, normalColor, highlightedColor, pressedColor, disabledColor, colorMultiplier)
ENGINE_ENUM(Selectable::Transition, None, ColorTint)
ENGINE_FIELDS(Selectable, Component, interactable, transition, colors, targetGraphic)

bool Selectable::IsInteractable() const
{
    return interactable && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(*sceneObject());
}

Selectable::SelectionState Selectable::currentSelectionState() const
{
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_ > 0) return SelectionState::Pressed;
    if (pointerInside_ > 0) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::OnPointerEnter(PointerEventData&)
{
    ++pointerInside_;
    RefreshTint();
}

void Selectable::OnPointerExit(PointerEventData&)
{
    if (pointerInside_ > 0) --pointerInside_;
    RefreshTint();
}

void Selectable::OnPointerDown(PointerEventData&)
{
    pointerDown_ = true;
    RefreshTint();
}

void Selectable::OnPointerUp(PointerEventData&)
{
    pointerDown_ = false;
    RefreshTint();
}

void Selectable::Awake()
{
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
    UiSystem::Ensure();
}

void Selectable::OnDisable()
{
    pointerInside_ = 0;
    pointerDown_ = false;
    RefreshTint(); // no longer active and enabled: the disabled tint
}

void Selectable::LateUpdate() { RefreshTint(); }

void Selectable::RefreshTint()
{
    Graphic* g = targetGraphic.get();
    if (!g || transition != Transition::ColorTint) return;
    Color c = colors.normalColor;
    switch (currentSelectionState()) {
    case SelectionState::Normal: c = colors.normalColor; break;
    case SelectionState::Highlighted: c = colors.highlightedColor; break;
    case SelectionState::Pressed: c = colors.pressedColor; break;
    case SelectionState::Disabled: c = colors.disabledColor; break;
    }
    g->tint = c * colors.colorMultiplier;
}

} // namespace engine
