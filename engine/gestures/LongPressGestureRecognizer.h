#pragma once
// A long press: the touches stay still for a while, then the gesture runs for as long as they
// stay down, reporting their movement each update. With a zero duration it begins on
// touch-down, which makes it the engine's drag.

#include "engine/gestures/GestureRecognizer.h"

namespace engine {

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    float minimumDurationSeconds = 0.6f;
    float movementThresholdInches = 0.2f; // farthest a touch may travel before it begins

protected:
    void OnUpdate(double now) override;
};

} // namespace engine
