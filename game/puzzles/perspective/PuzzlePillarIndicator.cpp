#include "game/puzzles/perspective/PuzzlePillarIndicator.h"

#include "engine/anim/AnimatedPropertyBinder.h"
#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

using namespace engine;

ENGINE_FIELDS(PuzzlePillarIndicator, engine::Component, indicator, successColor, failColor, _success)
ENGINE_STATE(PuzzlePillarIndicator, lerpedColor)

namespace {

// The pillar's own animation turns its light green: a track "pillarIndicator:_success" (one
// float, on at 0.5 and above) on the indicator's object.
class IndicatorBinder final : public AnimatedPropertyBinder {
public:
    bool Read(SceneObject& target, int, const std::string& property, float* values, int count) override
    {
        auto* indicator = target.GetComponent<PuzzlePillarIndicator>();
        if (!indicator || property != "_success" || count != 1) return false;
        values[0] = indicator->_success ? 1.0f : 0.0f;
        return true;
    }
    void Write(SceneObject& target, int, const std::string& property, const float* values, int count) override
    {
        auto* indicator = target.GetComponent<PuzzlePillarIndicator>();
        if (indicator && property == "_success" && count == 1) indicator->_success = values[0] >= 0.5f;
    }
};

} // namespace

PuzzlePillarIndicator::PuzzlePillarIndicator() = default;
PuzzlePillarIndicator::~PuzzlePillarIndicator() = default;

void PuzzlePillarIndicator::Awake()
{
    if (!AnimatedPropertyBinder::Find("pillarIndicator"))
        AnimatedPropertyBinder::Register("pillarIndicator", std::make_shared<IndicatorBinder>());
}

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
