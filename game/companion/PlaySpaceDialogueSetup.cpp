#include "game/companion/PlaySpaceDialogueSetup.h"

#include "engine/data/TypeRegistry.h"

ENGINE_FIELDS(PlaySpaceDialogueSetup, engine::DataAsset, worldAudioSetup, enter, logicalPuzzleExplanation,
              logicalPuzzleHint, logicalPuzzleSolved, doorPuzzleExplanation, doorPuzzleHint, doorPuzzleSolved, custom)
