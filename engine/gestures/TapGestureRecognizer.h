#pragma once
// A tap: the touches go down and come up again quickly without moving. With a touch range
// (say 5..10) it is a many-finger tap: the most touches down at once must fall in the range.

#include "engine/gestures/GestureRecognizer.h"

namespace engine {

class TapGestureRecognizer : public GestureRecognizer {
public:
    float maxDurationSeconds = 0.5f;     // from the first touch down to the last one up
    float movementThresholdInches = 0.35f; // farthest a touch may travel

    bool evaluatesFirst() const override { return true; }

protected:
    void OnUpdate(double now) override;
};

} // namespace engine
