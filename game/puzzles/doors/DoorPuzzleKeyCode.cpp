#include "game/puzzles/doors/DoorPuzzleKeyCode.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/TextMesh.h"
#include "game/core/Configuration.h"

using namespace engine;

ENGINE_FIELDS(DoorPuzzleKeyCode, DoorPuzzleKeypad, keyCodeButtonsHighlight, solutionCode)
ENGINE_STATE(DoorPuzzleKeyCode, currentCode, haveEnabledHighlight)

void DoorPuzzleKeyCode::Start()
{
    DoorPuzzleKeypad::Start();
    const bool doorsOnly = Configuration::GetDemoType() == Configuration::DEMO_TYPE::PUBLISHER_DOORS_ONLY;
    // Outside the doors-only edition nobody can know the code, so any four digits open.
    if (!doorsOnly) code.clear();
    if (SceneObject* display = solutionCode.get()) {
        // The display shows the code this keypad takes, whatever the content wrote on it.
        if (auto* text = display->GetComponentInChildren<TextMesh>(true)) text->SetText(code);
        display->SetActive(doorsOnly);
    }
    SetHighlights(false);
}

void DoorPuzzleKeyCode::Update()
{
    DoorPuzzleKeypad::Update();
    if (stopActivating) return;
    if (puzzleSpawnAnimationDone && !haveEnabledHighlight && !correctCodeInput) {
        haveEnabledHighlight = true;
        SetHighlights(true);
    }
}

void DoorPuzzleKeyCode::KeyPressed(int key)
{
    if (key < kDigitKeys) {
        PlayLockSound(sound_buttonPressed);
        std::string entry = currentCode.value_or("") + static_cast<char>('0' + key);
        // A digit off the code's prefix starts again, without telling.
        if (!code.empty() && !code.starts_with(entry)) entry.clear();
        currentCode = entry;
        if ((code.empty() && entry.size() >= kClearedCodeLength) || entry == code) Accept();
    } else if (key == kConfirmKey) {
        if (currentCode && *currentCode == code) {
            Accept();
        } else {
            PlayLockSound(sound_wrongCodeInserted);
            currentCode = "";
        }
    } else if (key == kClearKey) {
        PlayLockSound(sound_clearCode);
        currentCode = "";
    }
}

void DoorPuzzleKeyCode::Accept()
{
    AcceptCode();
    SetHighlights(false);
}

void DoorPuzzleKeyCode::SetHighlights(bool active)
{
    for (const Ref<SceneObject>& highlight : keyCodeButtonsHighlight)
        if (SceneObject* h = highlight.get()) h->SetActive(active);
}
