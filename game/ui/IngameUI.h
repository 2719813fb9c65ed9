#pragma once
// The in-game interface on the camera rig. This cut holds the back button that leaves a
// zoomed-in view (Escape or a phone's back key press it while it shows); the hint videos and
// the door puzzle's name join it later.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

class IngameUI : public engine::Component {
public:
    engine::Ref<engine::Button> backButton;

    static inline engine::Ref<IngameUI> instance;
    static IngameUI* GetInstance() { return instance.get(); }

    // Called once by the camera rig's setup: hides the button and listens to it.
    void Initialize();
    static void SetBackButtonActive(bool active);
    static bool IsBackButtonActive();
    // Raises the hub's back event for whoever zoomed in.
    void BackButtonClicked();

    void Update() override;
    void OnDestroy() override;

private:
    bool listening_ = false;
};
