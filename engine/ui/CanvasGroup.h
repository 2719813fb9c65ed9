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

    // False when this or any group above it turns interaction off. (Alpha and raycast
    // blocking are gathered by the UI tree as it walks down.)
    static bool AllowsInteraction(const SceneObject& object);
};

} // namespace engine
