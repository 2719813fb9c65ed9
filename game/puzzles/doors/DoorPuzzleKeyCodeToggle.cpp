#include "game/puzzles/doors/DoorPuzzleKeyCodeToggle.h"

#include "engine/data/TypeRegistry.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleKeyCodeToggle, DoorPuzzleKeypad)
ENGINE_STATE(DoorPuzzleKeyCodeToggle, currentInputToggle)

void DoorPuzzleKeyCodeToggle::Start()
{
    DoorPuzzleKeypad::Start();
    currentInputToggle.assign(kDigitKeys, false);
    // Every digit starts off, and its label shows it.
    for (int d = 0; d < kDigitKeys; ++d)
        if (Material* m = LabelMaterial(d)) m->SetColor(kLabelColorProperty, Color::black);
}

void DoorPuzzleKeyCodeToggle::KeyPressed(int key)
{
    if (key < kDigitKeys) {
        PlayLockSound(sound_buttonPressed);
        Toggle(key, !currentInputToggle[key]);
    } else if (key == kConfirmKey) {
        // Order and repetition in the code do not matter: only which digits occur.
        for (int d = 0; d < kDigitKeys; ++d) {
            if (currentInputToggle[d] != (code.find(static_cast<char>('0' + d)) != std::string::npos)) {
                AllOff();
                PlayLockSound(sound_wrongCodeInserted);
                return;
            }
        }
        AcceptCode();
    } else if (key == kClearKey) {
        PlayLockSound(sound_clearCode);
        AllOff();
    }
}

void DoorPuzzleKeyCodeToggle::Toggle(int digit, bool on)
{
    currentInputToggle[digit] = on;
    FadeLabel(digit, on ? Color::black : Color::white, on ? Color::white : Color::black);
}

void DoorPuzzleKeyCodeToggle::AllOff()
{
    for (int d = 0; d < kDigitKeys; ++d) Toggle(d, false);
}
