#include "engine/gestures/SwipeGestureRecognizer.h"

#include <cmath>

namespace engine {

SwipeGestureRecognizerDirection SwipeGestureRecognizer::Judge(double now) const
{
    using D = SwipeGestureRecognizerDirection;
    if (touches_.empty()) return D::None;
    Vector2 stroke;
    for (const GestureTouch& t : touches_) stroke += t.position - t.startPosition;
    stroke /= static_cast<float>(touches_.size());
    const float length = ToInches(stroke.magnitude());
    if (length < minimumDistanceInches) return D::None;
    const double seconds = elapsed(now);
    if (seconds > 0.0 && length / seconds < minimumSpeedInchesPerSecond) return D::None;
    const float ax = std::abs(stroke.x), ay = std::abs(stroke.y);
    if (ax >= directionThreshold * ay) return stroke.x > 0 ? D::Right : D::Left;
    if (ay >= directionThreshold * ax) return stroke.y > 0 ? D::Up : D::Down; // screen y grows upwards
    return D::None;
}

void SwipeGestureRecognizer::OnUpdate(double now)
{
    using S = GestureRecognizerState;
    using D = SwipeGestureRecognizerDirection;
    const int down = downCount();
    if (down > maximumNumberOfTouches) {
        SetState(isRunning() ? S::Cancelled : S::Failed);
        return;
    }
    const bool lifted = down == 0;
    const D direction = Judge(now);
    if (!endsWhenTouchEnds) {
        if (direction != D::None && peakCount() >= minimumNumberOfTouches) {
            endDirection = direction;
            SetState(S::Ended);
        } else if (lifted) {
            SetState(S::Failed);
        }
        return;
    }
    if (lifted) {
        endDirection = direction;
        const bool recognised = direction != D::None && peakCount() >= minimumNumberOfTouches;
        if (!recognised) endDirection = D::None;
        SetState(recognised ? S::Ended : isRunning() ? S::Cancelled : S::Failed);
        return;
    }
    if (state() == S::Possible) {
        if (direction != D::None && down >= minimumNumberOfTouches) SetState(S::Began);
        return;
    }
    SetState(S::Executing);
}

} // namespace engine
