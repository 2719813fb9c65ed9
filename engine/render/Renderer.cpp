#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/MaterialPropertyBinder.h"
#include "engine/render/RenderSystem.h"

namespace engine {

ENGINE_FIELDS(Renderer, Component, sharedMaterials, inlineMaterials)

namespace {
std::vector<Renderer*>& Enabled()
{
    static std::vector<Renderer*> list;
    return list;
}
} // namespace

Renderer::~Renderer() { std::erase(Enabled(), this); }

void Renderer::OnEnable()
{
    MaterialPropertyBinder::EnsureRegistered(); // animators can reach this renderer's materials
    if (!inlineBuilt_) {
        inlineBuilt_ = true;
        for (size_t i = 0; i < inlineMaterials.size(); ++i) {
            const std::string origin = "object \"" + sceneObject()->name + "\" " + typeName() + " field \"inlineMaterials[" +
                                       std::to_string(i) + "]\"";
            std::unique_ptr<Material> m = Material::FromData(inlineMaterials[i], origin);
            sharedMaterials.emplace_back(m.get());
            instances_.push_back(std::move(m));
        }
    }
    if (std::find(Enabled().begin(), Enabled().end(), this) == Enabled().end()) Enabled().push_back(this);
    RenderSystem::EnsureRegistered();
}

void Renderer::OnDisable() { std::erase(Enabled(), this); }

const std::vector<Renderer*>& Renderer::enabledRenderers() { return Enabled(); }

Material* Renderer::sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials[0].get(); }

void Renderer::SetSharedMaterial(Material* m)
{
    if (sharedMaterials.empty()) sharedMaterials.emplace_back(m);
    else sharedMaterials[0] = Ref<Material>(m);
}

void Renderer::SetSharedMaterials(const std::vector<Material*>& list)
{
    sharedMaterials.clear();
    for (Material* m : list) sharedMaterials.emplace_back(m);
}

bool Renderer::OwnsMaterial(const Material* m) const
{
    return m && std::any_of(instances_.begin(), instances_.end(), [m](const auto& p) { return p.get() == m; });
}

Material* Renderer::InstanceFor(size_t slot)
{
    if (slot >= sharedMaterials.size()) sharedMaterials.resize(slot + 1);
    Material* current = sharedMaterials[slot].get();
    if (current && OwnsMaterial(current)) return current;
    std::unique_ptr<Material> copy = current ? current->Clone() : std::make_unique<Material>(Shader::Find("Lit"));
    Material* raw = copy.get();
    instances_.push_back(std::move(copy));
    sharedMaterials[slot] = Ref<Material>(raw);
    return raw;
}

Material* Renderer::material() { return InstanceFor(0); }

std::vector<Material*> Renderer::materials()
{
    std::vector<Material*> out;
    for (size_t i = 0; i < sharedMaterials.size(); ++i) out.push_back(InstanceFor(i));
    return out;
}

} // namespace engine
