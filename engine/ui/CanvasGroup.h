#pragma once
// Fades, locks or lets pointers through a whole subtree of the UI at once. Groups multiply
// down the hierarchy: a child group's alpha is a fraction of its parent group's.

#include "engine/core/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // This group times every enabled group above it (stopping at one that ignores its parents).
    float EffectiveAlpha() const;
    // False when this or any group above it turns pointers or interaction off.
    static bool AllowsInteraction(const SceneObject& object);
    static bool AllowsRaycasts(const SceneObject& object);
};

} // namespace engine
