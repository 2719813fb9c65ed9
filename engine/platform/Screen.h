#pragma once
// The screen (or window) the game draws to: size in pixels and density for gesture thresholds.

namespace engine {

struct Screen {
    static inline int width = 1280;
    static inline int height = 720;
    static inline float dpi = 0.0f; // 0 when the platform reports none
    static inline int sleepTimeout = -2;

    // Pixels per inch used for gesture thresholds: 160 when the platform reports none.
    static float EffectiveDpi() { return dpi > 0.0f ? dpi : 160.0f; }
};

} // namespace engine
