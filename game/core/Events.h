#pragma once
// The game-wide publish-subscribe hub on the camera rig. Components add themselves to an event
// when they initialise and remove themselves when destroyed; raising calls every listener in
// the order it was added, at once. Listeners added or removed during a raise count from the
// next raise.

#include "engine/core/Callbacks.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class PlaySpace;
class PuzzleManagerDoor;
class PerspectivePuzzleSolver;
struct DialogueLine;
struct DialogueLineEvent;

class Events : public engine::Component {
public:
    engine::Callbacks<> floorScanningDone;
    engine::Callbacks<> leavingCurrentWorld;
    engine::Callbacks<> enteredNewWorld;
    engine::Callbacks<PlaySpace*> playSpaceBecameVisible;
    engine::Callbacks<PlaySpace*> playerEnterPlaySpace;
    engine::Callbacks<PuzzleManagerDoor*> doorPuzzleBecameVisible;
    engine::Callbacks<> doorTeleporterBecameVisible;
    engine::Callbacks<const DialogueLine&> dialogueLineBegin;
    engine::Callbacks<const DialogueLineEvent&> dialogueCustomEvent;
    engine::Callbacks<const DialogueLine&> dialogueLineEnd;
    engine::Callbacks<PerspectivePuzzleSolver*> perspectivePuzzleReadyToSolve;
    engine::Callbacks<PerspectivePuzzleSolver*> perspectivePuzzleSolved;
    engine::Callbacks<> backButtonClicked;

    static inline engine::Ref<Events> instance;
    static Events* GetInstance() { return instance.get(); }

    // The rig calls this before any other rig component initialises.
    void Initialize();
    void OnDestroy() override;
};
