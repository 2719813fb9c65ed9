#pragma once
// The light on a puzzle pillar: its own copy of the indicator's material, tinted every frame
// by whether the pillar counts as a success.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace engine {
class Material;
class Renderer;
} // namespace engine

class PuzzlePillarIndicator : public engine::Component {
public:
    // The copy's name, which the play space's dissolve-in leaves alone.
    static constexpr const char* kMaterialName = "PuzzlePillar Indicator";

    // ---- From the scene data ----
    engine::Ref<engine::Renderer> indicator;
    engine::Color successColor{0.0f, 1.0f, 0.0f, 1.0f};
    engine::Color failColor{1.0f, 0.0f, 0.0f, 1.0f};
    bool _success = false; // set by the data or the pillar's own animation, never by code

    // ---- Run-time state ----
    engine::Color lerpedColor;
    std::unique_ptr<engine::Material> tempMat;

    PuzzlePillarIndicator();
    ~PuzzlePillarIndicator() override;
    // Lets the pillar's animation reach `_success`.
    void Awake() override;
    void Start() override;
    void Update() override;
};
