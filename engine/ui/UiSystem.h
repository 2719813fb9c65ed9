#pragma once
// The UI's place in the frame: pointer routing after Input, drawing after the cameras
// (renderOrder 100) and only when a GL context is current. Registered by the first canvas.

#include <vector>

#include "engine/platform/Application.h"
#include "engine/ui/UiTree.h"

namespace engine {

class UiSystem : public EngineSystem {
public:
    // Registers the system (once) and installs PointerRouting::isOverUi.
    static void Ensure();
    static bool registered() { return registered_; }

    void AfterInput() override;
    void Render() override;
    int renderOrder() const override { return 100; }
    void Shutdown() override;

private:
    static inline bool registered_ = false;
    std::vector<UiElement> elements_; // this frame's, kept to reuse the storage
};

} // namespace engine
