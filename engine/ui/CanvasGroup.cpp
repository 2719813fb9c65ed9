#include "engine/ui/CanvasGroup.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(CanvasGroup, alpha, interactable, blocksRaycasts, ignoreParentGroups)

namespace {
// Visits the enabled groups from `object` up, stopping after one that ignores its parents.
template <class F>
void ForEachGroupUp(const SceneObject& object, F&& f)
{
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (CanvasGroup* g : t->sceneObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!f(*g)) return;
            if (g->ignoreParentGroups) return;
        }
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha() const
{
    float a = 1.0f;
    ForEachGroupUp(*sceneObject(), [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const SceneObject& object)
{
    bool ok = true;
    ForEachGroupUp(object, [&](const CanvasGroup& g) { return ok = g.interactable; });
    return ok;
}

bool CanvasGroup::AllowsRaycasts(const SceneObject& object)
{
    bool ok = true;
    ForEachGroupUp(object, [&](const CanvasGroup& g) { return ok = g.blocksRaycasts; });
    return ok;
}

} // namespace engine
