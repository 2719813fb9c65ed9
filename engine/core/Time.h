#pragma once
// The frame clock. The application writes it; everything else only reads it.
// While fixed steps run, deltaTime reads as fixedDeltaTime, as engine users expect.

namespace engine {

struct Time {
    static inline float deltaTime = 0.0f;
    static inline float unscaledDeltaTime = 0.0f;
    static inline float time = 0.0f;
    static inline float unscaledTime = 0.0f;
    static inline float timeScale = 1.0f;
    static inline float fixedDeltaTime = 0.02f;
    static inline float fixedTime = 0.0f;
    static inline float timeSinceLevelLoad = 0.0f;
    static inline float realtimeSinceStartup = 0.0f;
    static inline float maximumDeltaTime = 0.3333333f;
    static inline int frameCount = 0;
    static inline bool inFixedTimeStep = false;

    // Back to the state of a fresh process (tests, a restarted application).
    static void Reset()
    {
        deltaTime = unscaledDeltaTime = time = unscaledTime = 0.0f;
        timeScale = 1.0f;
        fixedDeltaTime = 0.02f;
        fixedTime = timeSinceLevelLoad = realtimeSinceStartup = 0.0f;
        frameCount = 0;
        inFixedTimeStep = false;
    }
};

} // namespace engine
