#include "engine/ui/Graphic.h"

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace engine {

ENGINE_FIELDS(Graphic, Component, color, raycastTarget)

Color32 Graphic::VertexColor(float groupAlpha) const
{
    Color c = color * tint;
    c.a *= groupAlpha;
    return Color32(c);
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Awake()
{
    // Every drawn element has a rectangle; one made here stretches nothing and sits centred.
    if (!GetComponent<RectTransform>()) sceneObject()->AddComponent<RectTransform>();
    UiSystem::Ensure();
}

} // namespace engine
