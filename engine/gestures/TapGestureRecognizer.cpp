#include "engine/gestures/TapGestureRecognizer.h"

namespace engine {

void TapGestureRecognizer::OnUpdate(double now)
{
    using S = GestureRecognizerState;
    if (state() != S::Possible) return;
    // Failing at once, not at the lift, so a hold or a drag never waits on the tap.
    if (downCount() > maximumNumberOfTouches || elapsed(now) > maxDurationSeconds + 1e-6 ||
        MaxTravelInches() > movementThresholdInches) {
        SetState(S::Failed);
        return;
    }
    if (downCount() > 0) return;
    SetState(peakCount() >= minimumNumberOfTouches && peakCount() <= maximumNumberOfTouches ? S::Ended : S::Failed);
}

} // namespace engine
