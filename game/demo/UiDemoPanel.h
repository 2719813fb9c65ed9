#pragma once
// Wires the UI demo's widgets together so each one visibly does something: the button counts
// clicks, the slider drives a label and two fills, the toggle and the drop-down report their
// state, a label types itself out, and a flip-book plays frames drawn here in code.

#include <memory>
#include <string>

#include "engine/core/Component.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VideoPlayer.h"

class UiDemoPanel : public engine::Component {
public:
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Text> counterLabel;
    engine::Ref<engine::Slider> slider;
    engine::Ref<engine::Text> sliderLabel;
    engine::Ref<engine::Image> radialFill;
    engine::Ref<engine::Image> barFill;
    engine::Ref<engine::Toggle> toggle;
    engine::Ref<engine::Text> toggleLabel;
    engine::Ref<engine::Dropdown> dropdown;
    engine::Ref<engine::Text> dropdownLabel;
    engine::Ref<engine::Text> typewriter;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    float charactersPerSecond = 24.0f;
    int videoFrames = 12;

    int clicks = 0;

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void OnButtonClicked();
    void OnSliderChanged(float value);
    void OnToggleChanged(bool on);
    void OnDropdownChanged(int index);

private:
    float typed_ = 0.0f;
    std::unique_ptr<engine::Texture2D> disc_; // the dial's picture, shown by two images
};
