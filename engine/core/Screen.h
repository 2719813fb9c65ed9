#pragma once
// The screen (or window) the game draws to: size in pixels, density for gesture thresholds and
// whether the display may dim or sleep while the game runs.

#include <cstdint>

namespace engine {

// Values for Screen::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// Assigning applies at once: never-sleep holds the screen saver off for as long as it is set
// (and SdlEvents applies it again when SDL starts later). The platform layer installs how.
class SleepTimeoutSetting {
public:
    SleepTimeoutSetting& operator=(int value)
    {
        value_ = value;
        Apply();
        return *this;
    }
    operator int() const { return value_; }
    void Apply() const
    {
        if (apply) apply(value_);
    }
    static inline void (*apply)(int value) = nullptr;

private:
    int value_ = SleepTimeout::SystemSetting;
};

struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
    static inline float dpi = 0.0f; // 0 when the platform reports none
    static inline SleepTimeoutSetting sleepTimeout;

    // Pixels per inch used for gesture thresholds: 160 when the platform reports none.
    static float EffectiveDpi() { return dpi > 0.0f ? dpi : 160.0f; }
};

} // namespace engine
