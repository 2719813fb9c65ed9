#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

struct Layer {
    int order = 0;
    std::vector<UiElement> elements;
};

struct Walker {
    std::vector<Layer> layers;
    float scale = 1.0f;

    void Visit(SceneObject& o, const Rect& parentRect, float alpha, bool blocks, size_t layer, bool isRoot)
    {
        if (!o.activeInHierarchy()) return;
        if (!isRoot) {
            if (Canvas* c = o.GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) {
                layers.push_back({c->sortingOrder, {}});
                layer = layers.size() - 1;
            }
        }
        Rect rect = parentRect;
        if (auto* rt = o.GetComponent<RectTransform>(); rt && !isRoot) rect = rt->ComputeRect(parentRect);
        // Components are read in place rather than copied out per object: this walk runs every
        // frame and for every hit test, and nothing in it adds or removes a component.
        for (size_t i = 0; i < o.componentCount(); ++i) {
            auto* g = dynamic_cast<CanvasGroup*>(o.componentAt(i));
            if (!g || !g->enabled()) continue;
            alpha = g->ignoreParentGroups ? g->alpha : alpha * g->alpha;
            blocks = g->ignoreParentGroups ? g->blocksRaycasts : blocks && g->blocksRaycasts;
        }
        const Rect screen(rect.x * scale, rect.y * scale, rect.width * scale, rect.height * scale);
        for (size_t i = 0; i < o.componentCount(); ++i)
            if (auto* g = dynamic_cast<Graphic*>(o.componentAt(i)); g && g->enabled())
                layers[layer].elements.push_back({g, screen, scale, alpha, blocks});
        Transform& t = o.transform();
        for (size_t i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i)->sceneObject(), rect, alpha, blocks, layer, false);
    }
};

} // namespace

void UiTree::Collect(std::vector<UiElement>& out)
{
    out.clear();
    std::vector<Layer> all;
    for (Canvas* canvas : Canvas::activeCanvases()) {
        if (!canvas->isRootCanvas() || !canvas->sceneObject()->activeInHierarchy()) continue;
        Walker w;
        w.scale = canvas->scaleFactor();
        w.layers.push_back({canvas->sortingOrder, {}});
        w.Visit(*canvas->sceneObject(), canvas->pixelRectInUnits(), 1.0f, true, 0, true);
        for (Layer& l : w.layers) all.push_back(std::move(l));
    }
    std::stable_sort(all.begin(), all.end(), [](const Layer& a, const Layer& b) { return a.order < b.order; });
    for (Layer& l : all) out.insert(out.end(), l.elements.begin(), l.elements.end());
}

SceneObject* UiTree::Raycast(Vector2 p, const std::vector<UiElement>& elements)
{
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
        if (it->screenRect.Contains(p)) return it->graphic->sceneObject();
    }
    return nullptr;
}

SceneObject* UiTree::Raycast(Vector2 p)
{
    std::vector<UiElement> elements;
    Collect(elements);
    return Raycast(p, elements);
}

} // namespace engine
