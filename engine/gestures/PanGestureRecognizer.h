#pragma once
// A pan: the touches move together past a small threshold, then every update reports the
// movement since the previous one until they lift.

#include "engine/gestures/GestureRecognizer.h"

namespace engine {

class PanGestureRecognizer : public GestureRecognizer {
public:
    float thresholdInches = 0.2f; // travel of the touches' centre before the pan begins

protected:
    void OnUpdate(double now) override;
    void OnReset() override { hasStart_ = false; }

private:
    Vector2 start_;
    bool hasStart_ = false;
};

} // namespace engine
