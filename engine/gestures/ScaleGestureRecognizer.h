#pragma once
// A pinch: two touches move apart or together past a threshold, then every update reports the
// ratio of the touches' distance to the previous update's (above 1 when they spread). With the
// mouse standing in for touch, the scroll wheel pinches: each notch away from the player
// spreads by scrollStep.

#include "engine/gestures/GestureRecognizer.h"

namespace engine {

class ScaleGestureRecognizer : public GestureRecognizer {
public:
    ScaleGestureRecognizer() { SetRequiredTouches(2); }

    float thresholdInches = 0.15f; // change of the touches' distance before the pinch begins
    float scrollStep = 0.1f;       // scale change per wheel notch
    float scrollEndSeconds = 0.25f; // a wheel pinch ends this long after the last notch

    // This update's ratio; 1 when nothing changed.
    float scaleMultiplier = 1.0f;

    // The service's wheel input (mouse-as-touch mode): notches this frame, pointer position.
    void ProcessScroll(float notches, Vector2 pointer, double now);
    bool scrollDriven() const { return scrollDriven_; }

protected:
    void OnUpdate(double now) override;
    void OnReset() override;

private:
    float Distance() const;
    float startDistance_ = 0.0f;
    float previousDistance_ = 0.0f;
    bool hasStart_ = false;
    bool scrollDriven_ = false;
    double lastScroll_ = 0.0;
};

} // namespace engine
