#pragma once
// Lets animator clips drive material properties ("material:_glowColor" tracks). Writes go to the
// renderer's own copy of the slot's material, so one animated object never recolours its
// neighbours that share the material.

#include "engine/anim/AnimatedPropertyBinder.h"

namespace engine {

class MaterialPropertyBinder : public AnimatedPropertyBinder {
public:
    // Installs the binder unless one is there already; renderers call it when they enable.
    static void EnsureRegistered();

    bool Read(SceneObject& target, int slot, const std::string& property, float* values, int count) override;
    void Write(SceneObject& target, int slot, const std::string& property, const float* values, int count) override;
};

} // namespace engine
