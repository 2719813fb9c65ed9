#pragma once
// The keypad lock: the player types the code on twelve keys; the typed digits equal to the
// code, or any four digits when the code is cleared, open it. A digit that leaves the code's
// prefix starts the entry again.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "game/puzzles/doors/DoorPuzzleKeypad.h"

namespace engine {
class SceneObject;
}

class DoorPuzzleKeyCode : public DoorPuzzleKeypad {
public:
    // The digits a cleared code takes.
    static constexpr size_t kClearedCodeLength = 4;

    // ---- From the scene data ----
    // Shown while the keypad is usable.
    std::vector<engine::Ref<engine::SceneObject>> keyCodeButtonsHighlight;
    // The code's display, shown only in the doors-only edition; it is given the code itself.
    engine::Ref<engine::SceneObject> solutionCode;

    // ---- Run-time state ----
    // Unset until the first key; unlike the empty entry, it equals no code.
    std::optional<std::string> currentCode;
    bool haveEnabledHighlight = false;

    void Start() override;
    void Update() override;

protected:
    void KeyPressed(int key) override;
    bool LabelFollowsTravel() const override { return true; }

private:
    void Accept();
    void SetHighlights(bool active);
};
