#include "game/presentation/RenderSettingsControl.h"

#include "engine/data/TypeRegistry.h"

// Read by name in world and puzzle records.
ENGINE_ENUM(RenderSettingsControl::RenderSettingsMoods, Neutral, Angry, Happy, Suspicious, Sad, Embarrassed, Night,
            Transition, DontChange)
