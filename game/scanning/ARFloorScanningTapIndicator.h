#pragma once
// The floor marker of the scanning start: a disc the size of the play space that turns green
// where the spot lies inside the found floor and red outside it.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

class ARFloorScanningTapIndicator : public engine::Component {
public:
    float fadeSpeed = 0.5f;
    engine::Color outsidePlaneColor{1.0f, 0.0f, 0.0f, 1.0f};
    engine::Color insidePlaneColor{0.0f, 1.0f, 0.0f, 1.0f};

    engine::Ref<engine::Renderer> myRenderer;
    bool isInsidePlane = false;
    // The hint video shown over the marker comes with the in-game UI; until then the marker
    // only changes colour.

    void Awake() override;
    void Update() override;
    void SetInsidePlane(bool inside);
};
