#include "game/scanning/ARFloorScanningTapIndicator.h"

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"

using namespace engine;

ENGINE_FIELDS(ARFloorScanningTapIndicator, engine::Component, fadeSpeed, outsidePlaneColor, insidePlaneColor)
ENGINE_STATE(ARFloorScanningTapIndicator, myRenderer, isInsidePlane)

void ARFloorScanningTapIndicator::Awake() { myRenderer = GetComponentInChildren<Renderer>(true); }

void ARFloorScanningTapIndicator::SetInsidePlane(bool inside) { isInsidePlane = inside; }

void ARFloorScanningTapIndicator::Update()
{
    Renderer* r = myRenderer.get();
    if (!r || !r->enabled()) return;
    Material* m = r->material();
    const Color target = isInsidePlane ? insidePlaneColor : outsidePlaneColor;
    m->SetColor("_BaseColor", Color::Lerp(m->GetColor("_BaseColor"), target, fadeSpeed * Time::deltaTime));
}
