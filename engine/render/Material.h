#pragma once
// A shader plus the values its properties take. Materials load from content/materials/*.json
// as data assets (shader name, colour, main texture and lists of named values) or are made
// and copied in code; renderers draw with them.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"
#include "engine/render/Shader.h"

namespace engine {


struct MaterialFloat {
    std::string name;
    float value = 0.0f;
};
struct MaterialColor {
    std::string name;
    Color value = Color::white;
};
struct MaterialVector {
    std::string name;
    Vector4 value;
};
// `texture` names a built-in texture ("white", "black", "gray", "noise", "checker",
// "particle", "grid") or a PNG under content/ ("textures/Stone.png").
struct MaterialTexture {
    std::string name;
    std::string texture;
    Vector2 scale{1.0f, 1.0f};
    Vector2 offset{0.0f, 0.0f};
};

// A material written inline in scene data: the same fields as a material file.
struct MaterialData {
    std::string name;
    std::string shaderName = "Lit";
    Color color = Color::white;
    std::string mainTexture;
    Vector2 mainTextureScale{1.0f, 1.0f};
    Vector2 mainTextureOffset{0.0f, 0.0f};
    std::vector<MaterialFloat> floats;
    std::vector<MaterialColor> colors;
    std::vector<MaterialVector> vectors;
    std::vector<MaterialTexture> textures;
    int32_t renderQueue = -1;
};

class Material : public DataAsset {
public:
    // ---- Authored in asset files; read into the property table on first use ----
    std::string shaderName = "Lit";
    Color color = Color::white;       // "_Color", when the shader has it
    std::string mainTexture;          // "_MainTex"
    Vector2 mainTextureScale{1.0f, 1.0f};
    Vector2 mainTextureOffset{0.0f, 0.0f};
    std::vector<MaterialFloat> floats;
    std::vector<MaterialColor> colors;
    std::vector<MaterialVector> vectors;
    std::vector<MaterialTexture> textures;
    int32_t renderQueue = -1; // -1: the shader's

    Material();
    explicit Material(Shader* shader);
    ~Material() override;

    // A material from inline data; `origin` names where it was written, for error lines.
    static std::unique_ptr<Material> FromData(const MaterialData& data, std::string origin);

    // A copy with the same shader and values, named "<name> (Instance)".
    std::unique_ptr<Material> Clone() const;
    void CopyPropertiesFromMaterial(const Material& other);

    Shader* shader();
    // Keeps every value set so far; the new shader's other properties start at its defaults.
    void SetShader(Shader* shader);

    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int id, float value);
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    void SetColor(int id, Color value);
    void SetVector(std::string_view name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
    void SetVector(int id, Vector4 value);
    // The material keeps a Ref: a texture destroyed later reads as none here, and draws as the
    // property's default ("white", "black" or "gray").
    void SetTexture(std::string_view name, Texture* value) { SetTexture(Shader::PropertyToID(name), value); }
    void SetTexture(int id, Texture* value);
    void SetTextureScale(std::string_view name, Vector2 scale);
    void SetTextureOffset(std::string_view name, Vector2 offset);

    float GetFloat(std::string_view name) { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int id);
    Color GetColor(std::string_view name) { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int id);
    Vector4 GetVector(std::string_view name);
    // Null when none was set, or the texture set has been destroyed.
    Texture* GetTexture(std::string_view name);
    Vector2 GetTextureScale(std::string_view name);
    Vector2 GetTextureOffset(std::string_view name);
    // True when the shader declares the property.
    bool HasProperty(std::string_view name);

    // "_Color" and "_MainTex", as engine users expect.
    Color GetMainColor() { return GetColor("_Color"); }
    void SetMainColor(Color c) { SetColor("_Color", c); }
    Texture* GetMainTexture() { return GetTexture("_MainTex"); }
    void SetMainTexture(Texture* t) { SetTexture("_MainTex", t); }

    int effectiveRenderQueue();

    // One property value as the renderer uploads it; declared properties come first.
    struct Value {
        int id = -1;
        ShaderPropertyType type = ShaderPropertyType::Float;
        Vector4 v;
        Ref<Texture> texture;
        Texture* fallback = nullptr;         // textures: the declared default, drawn while `texture` is none
        Vector4 st{1.0f, 1.0f, 0.0f, 0.0f}; // textures: scale xy, offset zw
        int stId = -1;                       // textures: the "<name>_ST" property id
        bool explicitlySet = false;
    };
    const std::vector<Value>& values();

private:
    void EnsureResolved();
    void Rebuild();
    Value* Find(int id);
    Value& Slot(int id, ShaderPropertyType type);
    bool resolved_ = false;
    std::string origin_; // inline materials: where they were written
    Shader* shader_ = nullptr;
    std::vector<Value> values_;
};

} // namespace engine
