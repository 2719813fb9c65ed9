#pragma once
// The main menu: waits briefly for the front camera's snapshots (not in the doors-only
// edition), then offers begin (or continue) and settings. Escape quits.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

class MainMenu : public engine::Component {
public:
    engine::Ref<engine::Canvas> canvas;
    engine::Ref<engine::Transform> mainUI;
    engine::Ref<engine::Button> beginGameButton;
    engine::Ref<engine::Button> settingsButton;
    std::string settingsScene;
    int minAmountPhotos = 10;
    float maxWaitTime = 2.0f;

    static constexpr const char* kContinueLabel = "CONTINUE GAME";

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BeginGameClicked();
    void SettingsClicked();

private:
    engine::Routine MenuRoutine();
    bool leaving_ = false;
};
