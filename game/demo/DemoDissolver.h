#pragma once
// Makes its renderer dissolve away and back again on a loop, so the dissolve shader can be
// seen working: "_interactionDissolveAmount" goes 0 -> 1 -> 0 every `period` seconds.

#include "engine/core/Component.h"

class DemoDissolver : public engine::Component {
public:
    float period = 4.0f;
    float phase = 0.0f;   // seconds into the cycle at the first frame
    float amount = 0.0f;  // the value last written (for walkthroughs)

    void Start() override;
    void Update() override;

private:
    float timer_ = 0.0f;
};
