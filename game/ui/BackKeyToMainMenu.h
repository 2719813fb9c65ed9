#pragma once
// The way back to the main menu from screens whose own back handling is still to come (the
// settings screen, the in-world debug menu): Escape, or the optional back button, loads the
// main menu once.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"

class BackKeyToMainMenu : public engine::Component {
public:
    engine::Ref<engine::Button> backButton;

    static constexpr int kMainMenuBuildIndex = 1;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void BackClicked();

private:
    void GoBack();
    int loadedFrame_ = -1;
    bool leaving_ = false;
};
