#pragma once
// The headless demo's boot step: waits a moment, then loads the next scene of the build.

#include "engine/core/Component.h"

class DemoBoot : public engine::Component {
public:
    float secondsBeforeLoad = 1.0f;
    int nextBuildIndex = 1;

    void Start() override;

private:
    engine::Routine LoadNext();
};
