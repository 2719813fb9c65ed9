#pragma once
// A swipe: one quick straight stroke. It is recognised once the stroke is long enough and
// clearly along one axis, or, when it ends with the touch, at the lift; endDirection says
// which way it went.

#include <cstdint>

#include "engine/gestures/GestureRecognizer.h"

namespace engine {

enum class SwipeGestureRecognizerDirection : int32_t { None = 0, Left = 1, Right = 2, Up = 3, Down = 4 };

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    float minimumDistanceInches = 0.5f;
    // The motion along the swipe's axis must be at least this many times the motion across it.
    float directionThreshold = 1.5f;
    // A slow drag is not a swipe: the stroke's mean speed must reach this.
    float minimumSpeedInchesPerSecond = 2.0f;
    // Recognised at the lift rather than as soon as the stroke qualifies; the stroke then
    // runs (Began, Executing) while it qualifies and is judged whole at the end.
    bool endsWhenTouchEnds = false;

    SwipeGestureRecognizerDirection endDirection = SwipeGestureRecognizerDirection::None;

protected:
    void OnUpdate(double now) override;
    void OnReset() override { endDirection = SwipeGestureRecognizerDirection::None; }

private:
    // The stroke's direction when it qualifies, else None.
    SwipeGestureRecognizerDirection Judge(double now) const;
};

} // namespace engine
