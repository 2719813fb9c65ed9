#include "engine/gestures/ScaleGestureRecognizer.h"

#include <algorithm>

namespace engine {

namespace {
constexpr int kWheelTouchId = -2; // the pointer stands in as the pinch's tracked touch
}

float ScaleGestureRecognizer::Distance() const
{
    // The mean distance of the touches from their centre, doubled: for two touches exactly
    // their distance, and steady when a third joins a range that allows it.
    const Vector2 c = Focus();
    float sum = 0.0f;
    int n = 0;
    for (const GestureTouch& t : touches_) {
        if (t.lifted) continue;
        sum += (t.position - c).magnitude();
        ++n;
    }
    return n ? 2.0f * sum / static_cast<float>(n) : 0.0f;
}

void ScaleGestureRecognizer::OnReset()
{
    hasStart_ = false;
    scrollDriven_ = false;
    scaleMultiplier = 1.0f;
}

void ScaleGestureRecognizer::OnUpdate(double)
{
    using S = GestureRecognizerState;
    if (scrollDriven_) return; // the wheel owns this pinch until it ends
    const int down = downCount();
    scaleMultiplier = 1.0f;
    if (state() == S::Possible) {
        if (down == 0 || down > maximumNumberOfTouches) {
            SetState(S::Failed);
            return;
        }
        if (down < minimumNumberOfTouches || touchesChanged() || !hasStart_) {
            startDistance_ = Distance();
            hasStart_ = down >= minimumNumberOfTouches && startDistance_ > 0.0f;
            return;
        }
        const float d = Distance();
        if (ToInches(std::abs(d - startDistance_)) < thresholdInches) return;
        if (!SetState(S::Began)) return;
        scaleMultiplier = d / startDistance_; // the first update carries the way past the threshold
        previousDistance_ = d;
        SetState(S::Executing);
        return;
    }
    if (down < minimumNumberOfTouches || down > maximumNumberOfTouches) {
        SetState(S::Ended);
        return;
    }
    const float d = Distance();
    // A finger that joins or leaves moves the centre, not the pinch: restart the measure.
    if (!touchesChanged() && previousDistance_ > 0.0f) scaleMultiplier = d / previousDistance_;
    previousDistance_ = d;
    SetState(S::Executing);
}

void ScaleGestureRecognizer::ProcessScroll(float notches, Vector2 pointer, double now)
{
    using S = GestureRecognizerState;
    if (scrollDriven_) {
        if (!isRunning()) {
            Reset(); // the last wheel pinch is over (or was refused): start afresh
        } else {
            GestureTouch& t = touches_.front();
            t.previousPosition = t.position;
            t.position = pointer;
            deltaX = t.position.x - t.previousPosition.x;
            deltaY = t.position.y - t.previousPosition.y;
            if (notches != 0.0f) {
                lastScroll_ = now;
                scaleMultiplier = std::max(0.1f, 1.0f + scrollStep * notches);
                SetState(S::Executing);
            } else if (now - lastScroll_ + 1e-6 >= scrollEndSeconds) {
                scaleMultiplier = 1.0f;
                SetState(S::Ended);
            }
            return;
        }
    }
    if (notches == 0.0f || state() != S::Possible || !touches_.empty()) return;
    scrollDriven_ = true;
    touches_.push_back(GestureTouch{kWheelTouchId, pointer, pointer, pointer, false});
    deltaX = deltaY = 0.0f;
    scaleMultiplier = 1.0f;
    lastScroll_ = now;
    if (!SetState(S::Began)) return;
    scaleMultiplier = std::max(0.1f, 1.0f + scrollStep * notches);
    SetState(S::Executing);
}

} // namespace engine
