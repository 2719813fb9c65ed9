#include "game/demo/DemoDissolver.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"

ENGINE_FIELDS(DemoDissolver, engine::Component, period, phase)
ENGINE_STATE(DemoDissolver, amount)

void DemoDissolver::Start()
{
    timer_ = phase;
    auto* r = GetComponent<engine::MeshRenderer>();
    if (!r) return;
    // Our own copy: the shared dissolve material stays as authored.
    engine::Material* m = r->material();
    if (m->GetTexture("_dissolveTexture") == engine::Texture2D::grayTexture())
        m->SetTexture("_dissolveTexture", engine::TextureLibrary::Get("noise"));
    Update();
}

void DemoDissolver::Update()
{
    timer_ += engine::Time::deltaTime;
    const float p = period > 0.0f ? std::fmod(timer_, period) / period : 0.0f;
    amount = 0.5f - 0.5f * std::cos(p * 2.0f * engine::Mathf::PI);
    if (auto* r = GetComponent<engine::MeshRenderer>()) r->material()->SetFloat("_interactionDissolveAmount", amount);
}
