#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

ENGINE_RECORD(MaterialFloat, name, value)
ENGINE_RECORD(MaterialColor, name, value)
ENGINE_RECORD(MaterialVector, name, value)
ENGINE_RECORD(MaterialTexture, name, texture, scale, offset)
ENGINE_RECORD(MaterialData, name, shaderName, color, mainTexture, mainTextureScale, mainTextureOffset, floats, colors,
              vectors, textures, renderQueue)
ENGINE_FIELDS(Material, DataAsset, shaderName, color, mainTexture, mainTextureScale, mainTextureOffset, floats, colors,
              vectors, textures, renderQueue)

namespace {
Texture* DefaultTexture(const std::string& which)
{
    if (which == "black") return Texture2D::blackTexture();
    if (which == "gray" || which == "grey") return Texture2D::grayTexture();
    return Texture2D::whiteTexture();
}
int StId(int id) { return Shader::PropertyToID(Shader::IDToName(id) + "_ST"); }
} // namespace

Material::Material() = default;

Material::Material(Shader* shader) : resolved_(true), shader_(shader ? shader : Shader::Find("Lit"))
{
    if (shader_) shaderName = shader_->name();
    Rebuild();
}

Material::~Material() = default;

std::unique_ptr<Material> Material::FromData(const MaterialData& d, std::string origin)
{
    auto m = std::make_unique<Material>();
    m->name = d.name;
    m->shaderName = d.shaderName;
    m->color = d.color;
    m->mainTexture = d.mainTexture;
    m->mainTextureScale = d.mainTextureScale;
    m->mainTextureOffset = d.mainTextureOffset;
    m->floats = d.floats;
    m->colors = d.colors;
    m->vectors = d.vectors;
    m->textures = d.textures;
    m->renderQueue = d.renderQueue;
    m->origin_ = std::move(origin);
    return m;
}

std::unique_ptr<Material> Material::Clone() const
{
    auto copy = std::make_unique<Material>();
    copy->CopyPropertiesFromMaterial(*this);
    copy->name = name.empty() ? std::string("Material (Instance)") : name + " (Instance)";
    return copy;
}

void Material::CopyPropertiesFromMaterial(const Material& other)
{
    Material& src = const_cast<Material&>(other); // resolving reads authored data once; no visible change
    src.EnsureResolved();
    shaderName = src.shaderName;
    color = src.color;
    mainTexture = src.mainTexture;
    mainTextureScale = src.mainTextureScale;
    mainTextureOffset = src.mainTextureOffset;
    renderQueue = src.renderQueue;
    shader_ = src.shader_;
    values_ = src.values_;
    resolved_ = true;
}

Shader* Material::shader()
{
    EnsureResolved();
    return shader_;
}

void Material::SetShader(Shader* shader)
{
    EnsureResolved();
    if (!shader || shader == shader_) return;
    shader_ = shader;
    shaderName = shader->name();
    Rebuild();
}

void Material::EnsureResolved()
{
    if (resolved_) return;
    resolved_ = true;
    const std::string where = !origin_.empty() ? origin_ : path.empty() ? "material \"" + name + "\"" : path;
    shader_ = Shader::Find(shaderName);
    if (!shader_) {
        Log::Error(where, ": field \"shaderName\": no shader \"", shaderName, "\"; drawing with \"Lit\"");
        shader_ = Shader::Find("Lit");
    }
    Rebuild();
    // Authored values go through the same checks as code, but name the file when they miss.
    auto declared = [&](const std::string& prop, const char* field) {
        if (shader_->HasProperty(prop)) return true;
        Log::Warning(where, ": field \"", field, "\": shader \"", shader_->name(), "\" has no property \"", prop,
                     "\"; ignored");
        return false;
    };
    if (shader_->HasProperty("_Color")) SetColor("_Color", color);
    if (!mainTexture.empty() && declared("_MainTex", "mainTexture")) {
        if (Texture2D* t = TextureLibrary::Get(mainTexture, where)) SetTexture("_MainTex", t);
    }
    if (shader_->HasProperty("_MainTex")) {
        SetTextureScale("_MainTex", mainTextureScale);
        SetTextureOffset("_MainTex", mainTextureOffset);
    }
    for (const MaterialFloat& f : floats)
        if (declared(f.name, "floats")) SetFloat(f.name, f.value);
    for (const MaterialColor& c : colors)
        if (declared(c.name, "colors")) SetColor(c.name, c.value);
    for (const MaterialVector& v : vectors)
        if (declared(v.name, "vectors")) SetVector(v.name, v.value);
    for (const MaterialTexture& t : textures) {
        if (!declared(t.name, "textures")) continue;
        if (Texture2D* tex = TextureLibrary::Get(t.texture, where)) SetTexture(t.name, tex);
        SetTextureScale(t.name, t.scale);
        SetTextureOffset(t.name, t.offset);
    }
}

void Material::Rebuild()
{
    std::vector<Value> old = std::move(values_);
    values_.clear();
    if (shader_) {
        for (const ShaderProperty& p : shader_->definition().properties) {
            Value v;
            v.id = p.id;
            v.type = p.type;
            v.v = p.defaultValue;
            if (p.type == ShaderPropertyType::Texture) {
                v.fallback = DefaultTexture(p.defaultTexture);
                v.texture = v.fallback;
                v.stId = StId(p.id);
            }
            values_.push_back(v);
        }
    }
    for (const Value& o : old) {
        if (!o.explicitlySet) continue;
        Value* slot = Find(o.id);
        if (slot && slot->type == o.type) {
            Texture* declaredDefault = slot->fallback; // the new shader's, not the old one's
            *slot = o;
            if (declaredDefault) slot->fallback = declaredDefault;
        }
        else if (!slot) values_.push_back(o);
    }
}

Material::Value* Material::Find(int id)
{
    for (Value& v : values_)
        if (v.id == id) return &v;
    return nullptr;
}

Material::Value& Material::Slot(int id, ShaderPropertyType type)
{
    EnsureResolved();
    if (Value* v = Find(id)) {
        v->explicitlySet = true;
        return *v;
    }
    if (shader_) shader_->ReportUndeclared(id);
    Value v;
    v.id = id;
    v.type = type;
    if (type == ShaderPropertyType::Texture) {
        v.stId = StId(id);
        v.fallback = Texture2D::whiteTexture();
    }
    v.explicitlySet = true;
    values_.push_back(v);
    return values_.back();
}

void Material::SetFloat(int id, float value) { Slot(id, ShaderPropertyType::Float).v = {value, 0, 0, 0}; }
void Material::SetColor(int id, Color c) { Slot(id, ShaderPropertyType::Color).v = {c.r, c.g, c.b, c.a}; }
void Material::SetVector(int id, Vector4 value) { Slot(id, ShaderPropertyType::Vector).v = value; }
void Material::SetTexture(int id, Texture* value) { Slot(id, ShaderPropertyType::Texture).texture = value; }

void Material::SetTextureScale(std::string_view name, Vector2 scale)
{
    Value& v = Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture);
    v.st.x = scale.x;
    v.st.y = scale.y;
}

void Material::SetTextureOffset(std::string_view name, Vector2 offset)
{
    Value& v = Slot(Shader::PropertyToID(name), ShaderPropertyType::Texture);
    v.st.z = offset.x;
    v.st.w = offset.y;
}

float Material::GetFloat(int id)
{
    EnsureResolved();
    const Value* v = Find(id);
    return v ? v->v.x : 0.0f;
}

Color Material::GetColor(int id)
{
    EnsureResolved();
    const Value* v = Find(id);
    return v ? Color{v->v.x, v->v.y, v->v.z, v->v.w} : Color::clear;
}

Vector4 Material::GetVector(std::string_view name)
{
    EnsureResolved();
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? v->v : Vector4{};
}

Texture* Material::GetTexture(std::string_view name)
{
    EnsureResolved();
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? v->texture.get() : nullptr;
}

Vector2 Material::GetTextureScale(std::string_view name)
{
    EnsureResolved();
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? Vector2{v->st.x, v->st.y} : Vector2{1, 1};
}

Vector2 Material::GetTextureOffset(std::string_view name)
{
    EnsureResolved();
    const Value* v = Find(Shader::PropertyToID(name));
    return v ? Vector2{v->st.z, v->st.w} : Vector2{0, 0};
}

bool Material::HasProperty(std::string_view name)
{
    EnsureResolved();
    return shader_ && shader_->HasProperty(name);
}

int Material::effectiveRenderQueue()
{
    EnsureResolved();
    if (renderQueue >= 0) return renderQueue;
    return shader_ ? shader_->renderQueue() : 2000;
}

const std::vector<Material::Value>& Material::values()
{
    EnsureResolved();
    return values_;
}

} // namespace engine
