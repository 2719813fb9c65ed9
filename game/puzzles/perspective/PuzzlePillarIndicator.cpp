#include "game/puzzles/perspective/PuzzlePillarIndicator.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using namespace engine;

ENGINE_FIELDS(PuzzlePillarIndicator, engine::Component, indicator, successColor, failColor, _success)
ENGINE_STATE(PuzzlePillarIndicator, lerpedColor)

PuzzlePillarIndicator::PuzzlePillarIndicator() = default;
PuzzlePillarIndicator::~PuzzlePillarIndicator() = default;

void PuzzlePillarIndicator::Start()
{
    Renderer* r = indicator.get();
    if (!r) return;
    const Material* original = r->sharedMaterial();
    tempMat = original ? original->Clone() : std::make_unique<Material>();
    tempMat->name = kMaterialName;
    r->SetSharedMaterial(tempMat.get());
}

void PuzzlePillarIndicator::Update()
{
    lerpedColor = _success ? successColor : failColor;
    // Lower case: the indicator shader's own tint, not the surface's "_Color".
    if (tempMat) tempMat->SetColor("_color", lerpedColor);
}
