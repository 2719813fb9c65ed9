#include "engine/gestures/PanGestureRecognizer.h"

namespace engine {

void PanGestureRecognizer::OnUpdate(double)
{
    using S = GestureRecognizerState;
    const int down = downCount();
    if (state() == S::Possible) {
        if (down == 0 || down > maximumNumberOfTouches) {
            SetState(S::Failed);
            return;
        }
        // The centre jumps when a finger joins or leaves; measure from where it settled.
        if (down < minimumNumberOfTouches || touchesChanged() || !hasStart_) {
            start_ = Focus();
            hasStart_ = down >= minimumNumberOfTouches;
            return;
        }
        const Vector2 travel = Focus() - start_;
        if (ToInches(travel.magnitude()) < thresholdInches) return;
        if (!SetState(S::Began)) return;
        deltaX = travel.x; // the first update carries the whole way past the threshold
        deltaY = travel.y;
        SetState(S::Executing);
        return;
    }
    if (down < minimumNumberOfTouches || down > maximumNumberOfTouches) {
        SetState(S::Ended);
        return;
    }
    SetState(S::Executing);
}

} // namespace engine
