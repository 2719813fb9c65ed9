#pragma once
// A GPU program with the properties it declares (what materials may set on it, with their
// defaults) and how it blends. Shaders are found by name; values set globally reach every
// shader that reads them unless a material sets its own.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/Texture.h"

namespace engine {


enum class ShaderPropertyType : int32_t { Float = 0, Color = 1, Vector = 2, Texture = 3 };
enum class BlendMode : int32_t { Opaque = 0, Alpha = 1, Additive = 2 };
enum class CullMode : int32_t { Off = 0, Back = 1, Front = 2 };

// One declared property; textures default to "white", "black" or "gray".
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 defaultValue;
    std::string defaultTexture = "white";
    int id = -1;
};

struct ShaderDefinition {
    std::string name;
    std::string vertexSource;   // GLSL body; the "#version" line is added
    std::string fragmentSource;
    std::vector<ShaderProperty> properties;
    BlendMode blend = BlendMode::Opaque;
    bool zWrite = true;
    bool zTest = true;
    CullMode cull = CullMode::Back;
    int renderQueue = 2000; // < 2500 opaque (front to back), >= 2500 blended (back to front)
    bool coversView = false; // draws over the whole view whatever the object's place: never culled
    // A texture property sampled at the surface's own screen position (a portal's window onto
    // another camera's picture): only the texels under the surface are ever seen.
    std::string screenSpaceTexture = {};
};

class Shader {
public:
    explicit Shader(ShaderDefinition definition);
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    // A built-in or added shader by name ("Lit", "Unlit", "Dissolve", ...); null when none.
    static Shader* Find(std::string_view name);
    // Adds (or replaces the definition of) a shader; the returned one lives for the run.
    static Shader* Add(ShaderDefinition definition);

    // Dense ids for property names, shared by every shader and material.
    static int PropertyToID(std::string_view name);
    static const std::string& IDToName(int id);

    static void SetGlobalFloat(std::string_view name, float value);
    static void SetGlobalColor(std::string_view name, Color value);
    static void SetGlobalVector(std::string_view name, Vector4 value);
    static void SetGlobalTexture(std::string_view name, Texture* value);
    static float GetGlobalFloat(std::string_view name);
    static Color GetGlobalColor(std::string_view name);
    static Vector4 GetGlobalVector(std::string_view name);
    static Texture* GetGlobalTexture(std::string_view name); // null once the texture is destroyed
    // Forgets every global value (tests).
    static void ClearGlobals();

    const std::string& name() const { return def_.name; }
    const ShaderDefinition& definition() const { return def_; }
    int renderQueue() const { return def_.renderQueue; }
    const ShaderProperty* FindProperty(int id) const;
    // The property id of definition().screenSpaceTexture; -1 when there is none.
    int screenSpaceTextureId() const { return screenSpaceTextureId_; }
    bool HasProperty(std::string_view name) const { return FindProperty(PropertyToID(name)) != nullptr; }

    // A write to a property this shader does not declare is almost always a typo in code or
    // data: it is reported once per shader and name, then ignored quietly.
    void ReportUndeclared(int id) const;

    // ---- GL side, used by the renderer ----
    // Compiles on first use; false (after one error line) when the program cannot be built.
    bool Bind();
    int Location(int id) const { return id >= 0 && id < static_cast<int>(locations_.size()) ? locations_[id] : -1; }
    int TextureUnit(int id) const { return id >= 0 && id < static_cast<int>(units_.size()) ? units_[id] : -1; }
    bool failed() const { return failed_; }
    // Drops the GL program (the context is going away); it is rebuilt on next use.
    void ReleaseGL();

private:
    bool Compile();
    ShaderDefinition def_;
    std::vector<int> declaredIds_;
    int screenSpaceTextureId_ = -1;
    mutable std::vector<int> reported_;
    uint32_t program_ = 0;
    uint32_t glGeneration_ = 0;
    bool failed_ = false;
    std::vector<int> locations_;
    std::vector<int> units_;
};

// Built-in shader definitions, registered on first Shader::Find.
std::vector<ShaderDefinition> BuiltinShaderDefinitions();

// A global value as the renderer reads it.
struct ShaderGlobal {
    int id = -1;
    ShaderPropertyType type = ShaderPropertyType::Float;
    Vector4 value;
    Ref<Texture> texture; // none once destroyed: white is drawn
};
const std::vector<ShaderGlobal>& ShaderGlobals();

} // namespace engine
