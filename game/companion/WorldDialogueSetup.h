#pragma once
// A world's generic remarks, shared by its play spaces. In each list index 0 is the line for
// the companion without a face and indices 1 and up the full companion's alternatives.

#include <vector>

#include "engine/data/DataAsset.h"
#include "game/companion/DialogueLine.h"

class WorldDialogueSetup : public engine::DataAsset {
public:
    std::vector<DialogueLine> playerDoingGood;
    std::vector<DialogueLine> playerDoingBad; // authored, not played
    std::vector<DialogueLine> playerShouldTryAgain;
    std::vector<DialogueLine> playerShouldStepAway;
    std::vector<DialogueLine> playerBumpingIntoCell;
    std::vector<DialogueLine> interruptCell; // authored, not played
};
