#include "engine/render/Shader.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLProgram.h"

namespace engine {

ENGINE_ENUM(ShaderPropertyType, Float, Color, Vector, Texture)
ENGINE_ENUM(BlendMode, Opaque, Alpha, Additive)
ENGINE_ENUM(CullMode, Off, Back, Front)

namespace {

// Looked up by string_view as it comes (materials set values by name each frame), with no
// string made for a name already known.
struct Ids {
    std::unordered_map<std::string, int, StringViewHash, std::equal_to<>> byName;
    std::vector<std::string> names;
};
Ids& PropertyIds()
{
    static Ids ids;
    return ids;
}

std::vector<std::unique_ptr<Shader>>& Registry()
{
    static std::vector<std::unique_ptr<Shader>> shaders;
    return shaders;
}

std::vector<ShaderGlobal>& Globals()
{
    static std::vector<ShaderGlobal> g;
    return g;
}

void EnsureBuiltins()
{
    static bool done = false;
    if (done) return;
    done = true;
    for (ShaderDefinition& d : BuiltinShaderDefinitions()) Shader::Add(std::move(d));
}

ShaderGlobal& GlobalSlot(std::string_view name, ShaderPropertyType type)
{
    const int id = Shader::PropertyToID(name);
    for (ShaderGlobal& g : Globals())
        if (g.id == id) {
            g.type = type;
            return g;
        }
    Globals().push_back(ShaderGlobal{id, type, {}, nullptr});
    return Globals().back();
}

const ShaderGlobal* FindGlobal(std::string_view name)
{
    const int id = Shader::PropertyToID(name);
    for (const ShaderGlobal& g : Globals())
        if (g.id == id) return &g;
    return nullptr;
}

} // namespace

Shader::Shader(ShaderDefinition definition) : def_(std::move(definition))
{
    for (ShaderProperty& p : def_.properties) {
        p.id = PropertyToID(p.name);
        declaredIds_.push_back(p.id);
    }
    if (!def_.screenSpaceTexture.empty()) screenSpaceTextureId_ = PropertyToID(def_.screenSpaceTexture);
}

Shader::~Shader() { ReleaseGL(); }

Shader* Shader::Find(std::string_view name)
{
    EnsureBuiltins();
    for (auto& s : Registry())
        if (s->name() == name) return s.get();
    return nullptr;
}

Shader* Shader::Add(ShaderDefinition definition)
{
    EnsureBuiltins();
    for (auto& s : Registry())
        if (s->name() == definition.name) {
            // Materials hold the pointer, so the object stays and takes the new definition.
            s->ReleaseGL();
            Shader fresh(std::move(definition));
            s->def_ = std::move(fresh.def_);
            s->declaredIds_ = std::move(fresh.declaredIds_);
            s->screenSpaceTextureId_ = fresh.screenSpaceTextureId_;
            s->reported_.clear();
            s->failed_ = false;
            return s.get();
        }
    Registry().push_back(std::make_unique<Shader>(std::move(definition)));
    return Registry().back().get();
}

int Shader::PropertyToID(std::string_view name)
{
    Ids& ids = PropertyIds();
    if (auto it = ids.byName.find(name); it != ids.byName.end()) return it->second;
    const int id = static_cast<int>(ids.names.size());
    ids.names.emplace_back(name);
    ids.byName.emplace(ids.names.back(), id);
    return id;
}

const std::string& Shader::IDToName(int id)
{
    static const std::string none;
    const Ids& ids = PropertyIds();
    return id >= 0 && id < static_cast<int>(ids.names.size()) ? ids.names[id] : none;
}

void Shader::SetGlobalFloat(std::string_view name, float value)
{
    GlobalSlot(name, ShaderPropertyType::Float).value = {value, 0, 0, 0};
}
void Shader::SetGlobalColor(std::string_view name, Color c)
{
    GlobalSlot(name, ShaderPropertyType::Color).value = {c.r, c.g, c.b, c.a};
}
void Shader::SetGlobalVector(std::string_view name, Vector4 v) { GlobalSlot(name, ShaderPropertyType::Vector).value = v; }
void Shader::SetGlobalTexture(std::string_view name, Texture* t)
{
    GlobalSlot(name, ShaderPropertyType::Texture).texture = t;
}
float Shader::GetGlobalFloat(std::string_view name)
{
    const ShaderGlobal* g = FindGlobal(name);
    return g ? g->value.x : 0.0f;
}
Color Shader::GetGlobalColor(std::string_view name)
{
    const ShaderGlobal* g = FindGlobal(name);
    return g ? Color{g->value.x, g->value.y, g->value.z, g->value.w} : Color::clear;
}
Vector4 Shader::GetGlobalVector(std::string_view name)
{
    const ShaderGlobal* g = FindGlobal(name);
    return g ? g->value : Vector4{};
}
Texture* Shader::GetGlobalTexture(std::string_view name)
{
    const ShaderGlobal* g = FindGlobal(name);
    return g ? g->texture.get() : nullptr;
}
void Shader::ClearGlobals() { Globals().clear(); }

ENGINE_PROCESS_STATE("ShaderGlobals", Systems, &Shader::ClearGlobals)

const std::vector<ShaderGlobal>& ShaderGlobals() { return Globals(); }

const ShaderProperty* Shader::FindProperty(int id) const
{
    for (size_t i = 0; i < declaredIds_.size(); ++i)
        if (declaredIds_[i] == id) return &def_.properties[i];
    return nullptr;
}

void Shader::ReportUndeclared(int id) const
{
    if (std::find(reported_.begin(), reported_.end(), id) != reported_.end()) return;
    reported_.push_back(id);
    Log::Warning("shader \"", def_.name, "\" has no property \"", IDToName(id), "\"; the value is kept but not drawn");
}

bool Shader::Bind()
{
    if (program_ && glGeneration_ != GLContext::generation) {
        program_ = 0; // built in a context that is gone
        locations_.clear();
        units_.clear();
    }
    if (failed_) return false;
    if (!program_ && !Compile()) return false;
    glUseProgram(program_);
    return true;
}

bool Shader::Compile()
{
    if (!SDL_GL_GetCurrentContext()) return false;
    const GLuint prog = GLProgram::Build(def_.vertexSource, def_.fragmentSource, def_.name);
    if (!prog) {
        failed_ = true;
        return false;
    }
    program_ = prog;
    glGeneration_ = GLContext::generation;
    locations_.clear();
    units_.clear();
    GLint count = 0;
    glGetProgramiv(prog, GL_ACTIVE_UNIFORMS, &count);
    glUseProgram(prog);
    int samplerCount = 0;
    for (GLint i = 0; i < count; ++i) {
        char buf[256];
        GLsizei len = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(prog, static_cast<GLuint>(i), sizeof buf, &len, &size, &type, buf);
        std::string uniform(buf, static_cast<size_t>(len));
        const GLint loc = glGetUniformLocation(prog, uniform.c_str());
        if (const size_t bracket = uniform.find('['); bracket != std::string::npos) uniform.resize(bracket);
        const int id = PropertyToID(uniform);
        if (id >= static_cast<int>(locations_.size())) locations_.resize(id + 1, -1);
        locations_[id] = loc;
        if (type == GL_SAMPLER_2D || type == GL_SAMPLER_CUBE) {
            if (id >= static_cast<int>(units_.size())) units_.resize(id + 1, -1);
            units_[id] = samplerCount;
            glUniform1i(loc, samplerCount++);
        }
    }
    return true;
}

void Shader::ReleaseGL()
{
    if (program_ && SDL_GL_GetCurrentContext() && glGeneration_ == GLContext::generation) glDeleteProgram(program_);
    program_ = 0;
    locations_.clear();
    units_.clear();
}

} // namespace engine
