#include "game/companion/WorldDialogueSetup.h"

#include "engine/data/TypeRegistry.h"

ENGINE_FIELDS(WorldDialogueSetup, engine::DataAsset, playerDoingGood, playerDoingBad, playerShouldTryAgain,
              playerShouldStepAway, playerBumpingIntoCell, interruptCell)
