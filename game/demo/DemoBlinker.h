#pragma once
// Switches its target off and on at a steady beat; the demo's check that deactivation and
// routines behave.

#include "engine/core/Component.h"

class DemoSpinner;

class DemoBlinker : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    engine::Ref<DemoSpinner> spinner;
    float interval = 1.0f;
    int blinks = 0;

    void OnEnable() override;

private:
    engine::Routine Blink();
};
