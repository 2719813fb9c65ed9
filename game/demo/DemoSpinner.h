#pragma once
// Turns its object about the world up axis and counts the full turns, so the demo shows
// that frames, time and transforms move together.

#include "engine/core/Component.h"

class DemoSpinner : public engine::Component {
public:
    float degreesPerSecond = 90.0f;
    int turns = 0;

    void Update() override;

private:
    float turned_ = 0.0f;
};
