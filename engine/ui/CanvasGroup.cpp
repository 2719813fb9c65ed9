#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(CanvasGroup, Component, alpha, interactable, blocksRaycasts, ignoreParentGroups)

bool CanvasGroup::AllowsInteraction(const SceneObject& object)
{
    // The enabled groups from `object` up, stopping after one that ignores its parents.
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (CanvasGroup* g : t->sceneObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

} // namespace engine
