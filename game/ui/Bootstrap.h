#pragma once
// The boot scene: fixes the frame rate, keeps the screen awake, obtains the camera permission
// where the edition needs it, restores the master volume and hands over to the main menu.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

class Bootstrap : public engine::Component {
public:
    engine::Ref<engine::Canvas> canvas;

    static constexpr int kTargetFrameRate = 60;

    void Start() override;
    void Update() override;

private:
    engine::Routine BootRoutine();
};
