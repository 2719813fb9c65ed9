#pragma once
// The toggle keypad lock: each digit key lights or darkens its digit; confirm opens it when the
// lit digits are exactly those that occur in the code, in any order, and darkens them all if not.

#include <vector>

#include "game/puzzles/doors/DoorPuzzleKeypad.h"

class DoorPuzzleKeyCodeToggle : public DoorPuzzleKeypad {
public:
    // ---- Run-time state ----
    // Whether each digit 0 to 9 is lit.
    std::vector<bool> currentInputToggle = std::vector<bool>(kDigitKeys, false);

    void Start() override;

protected:
    void KeyPressed(int key) override;
    bool LabelFollowsTravel() const override { return false; }

private:
    void Toggle(int digit, bool on);
    void AllOff();
};
