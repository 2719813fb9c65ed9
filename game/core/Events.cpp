#include "game/core/Events.h"

#include "engine/data/TypeRegistry.h"

ENGINE_FIELDS(Events, engine::Component)

void Events::Initialize() { instance = this; }

void Events::OnDestroy()
{
    if (instance.get() == this) instance = nullptr;
}
