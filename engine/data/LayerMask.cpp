#include "engine/data/LayerMask.h"

#include "engine/data/ProjectSettings.h"

namespace engine {

int LayerMask::NameToLayer(std::string_view name)
{
    if (name.empty()) return -1;
    const auto& layers = ProjectSettings::layers();
    for (size_t i = 0; i < layers.size(); ++i)
        if (layers[i] == name) return static_cast<int>(i);
    return -1;
}

std::string LayerMask::LayerToName(int layer)
{
    if (layer < 0 || layer >= ProjectSettings::kLayerCount) return {};
    return ProjectSettings::layers()[static_cast<size_t>(layer)];
}

int32_t LayerMask::GetMask(std::initializer_list<std::string_view> names)
{
    uint32_t mask = 0;
    for (std::string_view n : names)
        if (const int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return static_cast<int32_t>(mask);
}

int32_t LayerMask::GetMask(std::span<const std::string> names)
{
    uint32_t mask = 0;
    for (const std::string& n : names)
        if (const int layer = NameToLayer(n); layer >= 0) mask |= 1u << layer;
    return static_cast<int32_t>(mask);
}

} // namespace engine
