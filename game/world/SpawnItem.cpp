#include "game/world/SpawnItem.h"

#include "engine/data/TypeRegistry.h"
#include "game/world/PlaySpace.h"

ENGINE_FIELDS(SpawnItem, engine::Component, initialPlaySpace)

void SpawnItem::Initialize(PlaySpace* playSpace) { initialPlaySpace = playSpace; }
