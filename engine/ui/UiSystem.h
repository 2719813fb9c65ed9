#pragma once
// The UI's place in the frame: pointer routing after Input, drawing after the cameras
// (its slot comes after the cameras) and only when a GL context is current. Registered by the first canvas.

#include <vector>

#include "engine/core/EngineSystem.h"
#include "engine/ui/UiTree.h"

namespace engine {

class UiSystem : public EngineSystem {
public:
    // Registers the system (once) and installs PointerRouting::isOverUi.
    static void Ensure();
    static bool registered() { return registered_; }

    void AfterInput() override;
    void Render() override;
    Slot slot() const override { return Slot::Ui; }
    void Shutdown() override;

private:
    static inline bool registered_ = false;
    std::vector<UiElement> elements_; // this frame's, kept to reuse the storage
};

} // namespace engine
