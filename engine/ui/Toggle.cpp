#include "engine/ui/Toggle.h"

#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(Toggle, Selectable, isOn, graphic)

void Toggle::SetIsOn(bool value)
{
    if (value == isOn) return;
    isOn = value;
    UpdateGraphic();
    onValueChanged.Invoke(isOn);
}

void Toggle::SetIsOnWithoutNotify(bool value)
{
    isOn = value;
    UpdateGraphic();
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (IsInteractable()) SetIsOn(!isOn);
}

void Toggle::Start() { UpdateGraphic(); }

void Toggle::LateUpdate()
{
    Selectable::LateUpdate();
    UpdateGraphic(); // code may write isOn directly
}

void Toggle::UpdateGraphic()
{
    if (Graphic* g = graphic.get(); g && g->enabled() != isOn) g->SetEnabled(isOn);
}

} // namespace engine
