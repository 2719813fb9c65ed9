#pragma once
// A world's render moods. The moods are named here so progress records and play spaces can ask
// for them; blending from one mood to the next lives with the world's mood controller.

#include <cstdint>

#include "engine/core/Component.h"
#include "game/core/RenderSettingsMoods.h"

class RenderSettingsControl : public engine::Component {
public:
    // Index into a world's mood list; DontChange keeps the present mood.
    using RenderSettingsMoods = RenderSettingsMood;
};
