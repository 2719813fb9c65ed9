#pragma once
// A world's render moods, by index into its mood list; DontChange keeps the present mood. The
// mood controller owns the enumeration by name (RenderSettingsControl::RenderSettingsMoods); it
// stands here so progress records can name moods without knowing the controller.

#include <cstdint>

enum class RenderSettingsMood : int32_t {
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
