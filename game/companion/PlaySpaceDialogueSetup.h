#pragma once
// The lines of one play space: what is said on entering, around its logical puzzle and its door
// puzzle, and lines looked up by identifier; the world's shared remarks come with it.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/DataAsset.h"
#include "game/companion/DialogueLine.h"
#include "game/companion/WorldDialogueSetup.h"

class PlaySpaceDialogueSetup : public engine::DataAsset {
public:
    engine::Ref<WorldDialogueSetup> worldAudioSetup;
    std::vector<DialogueLine> enter;
    std::vector<DialogueLine> logicalPuzzleExplanation;
    std::vector<DialogueLine> logicalPuzzleHint;
    std::vector<DialogueLine> logicalPuzzleSolved;
    std::vector<DialogueLine> doorPuzzleExplanation;
    std::vector<DialogueLine> doorPuzzleHint;
    std::vector<DialogueLine> doorPuzzleSolved;
    std::vector<DialogueLine> custom; // found by customIdentifier
};
