#pragma once
// An on/off switch: a click flips isOn and raises onValueChanged; its graphic (a check mark)
// is shown only while it is on.

#include "engine/core/Callbacks.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Toggle : public Selectable {
public:
    bool isOn = true;
    Ref<Graphic> graphic;
    Callbacks<bool> onValueChanged;

    // Raises onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(PointerEventData&) override;

    void Start() override;
    void LateUpdate() override;

private:
    void UpdateGraphic();
};

} // namespace engine
