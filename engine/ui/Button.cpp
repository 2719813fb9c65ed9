#include "engine/ui/Button.h"

#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(Button, Selectable)

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press()
{
    if (!IsInteractable()) return;
    onClick.Invoke();
}

} // namespace engine
