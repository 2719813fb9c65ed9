#pragma once
// The world's look that is not tied to an object: fog, three-colour ambient light, the sky and
// reflections. Render moods change these at run time; SceneRenderSettings sets them from a scene.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace engine {


enum class FogMode : int32_t { Linear = 1, Exponential = 2, ExponentialSquared = 3 };

class RenderSettings {
public:
    static inline bool fog = false;
    static inline Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    static inline FogMode fogMode = FogMode::ExponentialSquared;
    static inline float fogDensity = 0.01f;
    static inline float fogStartDistance = 0.0f; // linear fog
    static inline float fogEndDistance = 300.0f;

    static inline Color ambientSkyColor{0.21f, 0.23f, 0.26f, 1.0f};
    static inline Color ambientEquatorColor{0.11f, 0.12f, 0.13f, 1.0f};
    static inline Color ambientGroundColor{0.05f, 0.04f, 0.04f, 1.0f};
    static inline float ambientIntensity = 1.0f;

    // None: cameras that clear to the sky clear to their background colour instead.
    static inline Ref<Material> skybox;
    static inline float reflectionIntensity = 1.0f;
    // None (also once its owner destroys it): a gradient cube made from the ambient colours.
    static inline Ref<Cubemap> customReflection;

    // The cube reflections sample this frame.
    static Cubemap* reflectionCube();
    // Back to the defaults above (between tests, on shutdown).
    static void Reset();
};

// Sets RenderSettings from scene data when the scene's object wakes.
class SceneRenderSettings : public Component {
public:
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    Color ambientSkyColor{0.21f, 0.23f, 0.26f, 1.0f};
    Color ambientEquatorColor{0.11f, 0.12f, 0.13f, 1.0f};
    Color ambientGroundColor{0.05f, 0.04f, 0.04f, 1.0f};
    float ambientIntensity = 1.0f;
    Ref<Material> skybox;
    float reflectionIntensity = 1.0f;

    void Awake() override;
};

} // namespace engine
