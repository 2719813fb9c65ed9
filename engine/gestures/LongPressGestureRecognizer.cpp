#include "engine/gestures/LongPressGestureRecognizer.h"

namespace engine {

void LongPressGestureRecognizer::OnUpdate(double now)
{
    using S = GestureRecognizerState;
    const int down = downCount();
    if (state() == S::Possible) {
        if (down == 0 || down > maximumNumberOfTouches || MaxTravelInches() > movementThresholdInches) {
            SetState(S::Failed);
            return;
        }
        if (down >= minimumNumberOfTouches && elapsed(now) + 1e-6 >= minimumDurationSeconds) {
            deltaX = deltaY = 0.0f; // the wait's wobble is not movement of the gesture
            SetState(S::Began);
        }
        return;
    }
    // Running: a lifted touch below the minimum, or an extra finger beyond the maximum, ends it.
    if (down < minimumNumberOfTouches || down > maximumNumberOfTouches) {
        SetState(S::Ended);
        return;
    }
    // A still touch reports no movement, so what a drag drives stops when the finger does.
    SetState(S::Executing);
}

} // namespace engine
