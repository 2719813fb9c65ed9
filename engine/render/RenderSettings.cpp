#include "engine/render/RenderSettings.h"

#include <memory>

#include "engine/core/ProcessState.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_ENUM(FogMode, Linear, Exponential, ExponentialSquared)
ENGINE_FIELDS(SceneRenderSettings, Component, fog, fogColor, fogMode, fogDensity, fogStartDistance, fogEndDistance,
              ambientSkyColor, ambientEquatorColor, ambientGroundColor, ambientIntensity, skybox, reflectionIntensity)

Cubemap* RenderSettings::reflectionCube()
{
    if (Cubemap* custom = customReflection.get()) return custom;
    // Rebuilt only when the ambient colours change, which moods do rarely.
    static std::unique_ptr<Cubemap> cube;
    static Color top, mid, bottom;
    if (!cube || top != ambientSkyColor || mid != ambientEquatorColor || bottom != ambientGroundColor) {
        if (!cube) cube = std::make_unique<Cubemap>(16);
        top = ambientSkyColor;
        mid = ambientEquatorColor;
        bottom = ambientGroundColor;
        cube->FillGradient(top, mid, bottom);
    }
    return cube.get();
}

void RenderSettings::Reset()
{
    fog = false;
    fogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    fogMode = FogMode::ExponentialSquared;
    fogDensity = 0.01f;
    fogStartDistance = 0.0f;
    fogEndDistance = 300.0f;
    ambientSkyColor = {0.21f, 0.23f, 0.26f, 1.0f};
    ambientEquatorColor = {0.11f, 0.12f, 0.13f, 1.0f};
    ambientGroundColor = {0.05f, 0.04f, 0.04f, 1.0f};
    ambientIntensity = 1.0f;
    skybox = nullptr;
    reflectionIntensity = 1.0f;
    customReflection = nullptr;
}

ENGINE_PROCESS_STATE("RenderSettings", Settings, &RenderSettings::Reset)

void SceneRenderSettings::Awake()
{
    RenderSettings::fog = fog;
    RenderSettings::fogColor = fogColor;
    RenderSettings::fogMode = fogMode;
    RenderSettings::fogDensity = fogDensity;
    RenderSettings::fogStartDistance = fogStartDistance;
    RenderSettings::fogEndDistance = fogEndDistance;
    RenderSettings::ambientSkyColor = ambientSkyColor;
    RenderSettings::ambientEquatorColor = ambientEquatorColor;
    RenderSettings::ambientGroundColor = ambientGroundColor;
    RenderSettings::ambientIntensity = ambientIntensity;
    RenderSettings::skybox = skybox;
    RenderSettings::reflectionIntensity = reflectionIntensity;
}

} // namespace engine
