#include "engine/render/Light.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_ENUM(LightType, Directional, Point)
ENGINE_FIELDS(Light, Component, lightType, color, intensity, range)

namespace {
std::vector<Light*>& Active()
{
    static std::vector<Light*> list;
    return list;
}
} // namespace

Light::~Light() { std::erase(Active(), this); }

void Light::OnEnable()
{
    if (std::find(Active().begin(), Active().end(), this) == Active().end()) Active().push_back(this);
}

void Light::OnDisable() { std::erase(Active(), this); }

const std::vector<Light*>& Light::activeLights() { return Active(); }

} // namespace engine
