#pragma once
// A light in the scene: one directional light (the first enabled one) lights everything; a few
// point lights (the nearest to the camera) add to it within their range.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace engine {

enum class LightType : int32_t { Directional = 1, Point = 2 };

class Light : public Component {
public:
    LightType lightType = LightType::Point; // "type" names the component in scene files
    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f; // point lights: no light beyond this many metres

    ~Light() override;
    void OnEnable() override;
    void OnDisable() override;

    // Enabled lights in active objects, in the order they were enabled.
    static const std::vector<Light*>& activeLights();
};

} // namespace engine
