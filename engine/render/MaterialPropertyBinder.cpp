#include "engine/render/MaterialPropertyBinder.h"

#include <memory>

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

// The slot's material as it is now (no copy is made just to read it).
Material* CurrentMaterial(SceneObject& target, int slot)
{
    auto* r = target.GetComponent<Renderer>();
    if (!r || slot < 0 || static_cast<size_t>(slot) >= r->sharedMaterials.size()) return nullptr;
    return r->sharedMaterials[static_cast<size_t>(slot)].get();
}

bool IsVectorProperty(Material& m, int id)
{
    for (const Material::Value& v : m.values())
        if (v.id == id) return v.type == ShaderPropertyType::Vector;
    return false;
}

} // namespace

void MaterialPropertyBinder::EnsureRegistered()
{
    if (!AnimatedPropertyBinder::Find("material"))
        AnimatedPropertyBinder::Register("material", std::make_shared<MaterialPropertyBinder>());
}

bool MaterialPropertyBinder::Read(SceneObject& target, int slot, const std::string& property, float* values, int count)
{
    Material* m = CurrentMaterial(target, slot);
    if (!m || !m->HasProperty(property) || (count != 1 && count != 4)) return false;
    if (count == 1) {
        values[0] = m->GetFloat(property);
        return true;
    }
    const int id = Shader::PropertyToID(property);
    const Vector4 v = IsVectorProperty(*m, id) ? m->GetVector(property) : [&] {
        const Color c = m->GetColor(id);
        return Vector4{c.r, c.g, c.b, c.a};
    }();
    values[0] = v.x;
    values[1] = v.y;
    values[2] = v.z;
    values[3] = v.w;
    return true;
}

void MaterialPropertyBinder::Write(SceneObject& target, int slot, const std::string& property, const float* values, int count)
{
    auto* r = target.GetComponent<Renderer>();
    if (!r || !CurrentMaterial(target, slot)) return;
    Material* m = r->materials()[static_cast<size_t>(slot)];
    if (count == 1) {
        m->SetFloat(property, values[0]);
    } else if (count == 4) {
        const int id = Shader::PropertyToID(property);
        if (IsVectorProperty(*m, id)) m->SetVector(id, Vector4{values[0], values[1], values[2], values[3]});
        else m->SetColor(id, Color{values[0], values[1], values[2], values[3]});
    }
}

} // namespace engine
