#pragma once
// A world's render moods. The moods are named here so progress records and play spaces can ask
// for them; blending from one mood to the next lives with the world's mood controller.

#include <cstdint>

#include "engine/core/Component.h"

class RenderSettingsControl : public engine::Component {
public:
    // Index into a world's mood list; DontChange keeps the present mood.
    enum class RenderSettingsMoods : int32_t {
        Neutral = 0,
        Angry = 1,
        Happy = 2,
        Suspicious = 3,
        Sad = 4,
        Embarrassed = 5,
        Night = 6,
        Transition = 7,
        DontChange = 100,
    };
};
