#include "engine/render/detail/DrawState.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "engine/render/GLContext.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"

namespace engine::detail {

namespace {

struct Ids {
    int objectToWorld = Shader::PropertyToID("_ObjectToWorld");
    int normalMatrix = Shader::PropertyToID("_NormalMatrix");
    int matrixVP = Shader::PropertyToID("_MatrixVP");
    int matrixP = Shader::PropertyToID("_MatrixP");
    int matrixInvVP = Shader::PropertyToID("_MatrixInvVP");
    int cameraPos = Shader::PropertyToID("_WorldSpaceCameraPos");
    int screenParams = Shader::PropertyToID("_ScreenParams");
    int time = Shader::PropertyToID("_Time");
    int ambientSky = Shader::PropertyToID("_AmbientSky");
    int ambientEquator = Shader::PropertyToID("_AmbientEquator");
    int ambientGround = Shader::PropertyToID("_AmbientGround");
    int lightDir = Shader::PropertyToID("_LightDir0");
    int lightColor = Shader::PropertyToID("_LightColor0");
    int pointPos = Shader::PropertyToID("_PointLightPos");
    int pointColor = Shader::PropertyToID("_PointLightColor");
    int pointCount = Shader::PropertyToID("_PointLightCount");
    int fogColor = Shader::PropertyToID("_FogColor");
    int fogParams = Shader::PropertyToID("_FogParams");
    int reflectionCube = Shader::PropertyToID("_ReflectionCube");
    int reflectionIntensity = Shader::PropertyToID("_ReflectionIntensity");
};
const Ids& I()
{
    static const Ids ids;
    return ids;
}

void Vec(const Shader& s, int id, const Vector4& v)
{
    const int loc = s.Location(id);
    if (loc >= 0) glUniform4f(loc, v.x, v.y, v.z, v.w);
}
void Mat(const Shader& s, int id, const Matrix4x4& m)
{
    const int loc = s.Location(id);
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}
void Flt(const Shader& s, int id, float v)
{
    const int loc = s.Location(id);
    if (loc >= 0) glUniform1f(loc, v);
}

} // namespace

uint32_t EmptyVertexArray()
{
    static GLuint vao = 0;
    static uint32_t generation = 0;
    // A new context (a reopened window) needs its own vertex array.
    if (!vao || generation != GLContext::generation) {
        glGenVertexArrays(1, &vao);
        generation = GLContext::generation;
    }
    return vao;
}

void BindTexture(int unit, Texture* texture)
{
    if (!texture) texture = Texture2D::whiteTexture();
    // Selected before GetNativeTexture: an upload binds on the active unit, and must not
    // replace what an earlier property bound on another.
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(texture->nativeTarget(), texture->GetNativeTexture());
}

bool DrawState::UseShader(Shader& shader)
{
    if (&shader == shader_) return true;
    if (!shader.Bind()) return false;
    shader_ = &shader;
    material_ = nullptr;
    objectDirty_ = true;
    const ShaderDefinition& d = shader.definition();
    switch (d.blend) {
    case BlendMode::Opaque: glDisable(GL_BLEND); break;
    case BlendMode::Alpha:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case BlendMode::Additive:
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        break;
    }
    if (d.zTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(d.zWrite ? GL_TRUE : GL_FALSE);
    if (d.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        // Front faces wind clockwise (seen from the front), as the primitives are built.
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        glCullFace(d.cull == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    if (std::find(framed_.begin(), framed_.end(), &shader) == framed_.end()) {
        SetFrameUniforms(shader);
        framed_.push_back(&shader);
    }
    return true;
}

void DrawState::SetFrameUniforms(Shader& s)
{
    const Ids& i = I();
    const FrameData& f = frame_;
    Mat(s, i.matrixVP, f.viewProjection);
    Mat(s, i.matrixP, f.projection);
    Mat(s, i.matrixInvVP, f.inverseViewProjection);
    Vec(s, i.cameraPos, f.cameraPosition);
    Vec(s, i.screenParams, f.screenParams);
    Vec(s, i.time, f.time);
    Vec(s, i.ambientSky, f.ambientSky);
    Vec(s, i.ambientEquator, f.ambientEquator);
    Vec(s, i.ambientGround, f.ambientGround);
    Vec(s, i.lightDir, f.lightDirection);
    Vec(s, i.lightColor, f.lightColor);
    if (const int loc = s.Location(i.pointPos); loc >= 0) glUniform4fv(loc, kMaxPointLights, &f.pointPosition[0].x);
    if (const int loc = s.Location(i.pointColor); loc >= 0) glUniform4fv(loc, kMaxPointLights, &f.pointColor[0].x);
    Flt(s, i.pointCount, f.pointCount);
    Vec(s, i.fogColor, f.fogColor);
    Vec(s, i.fogParams, f.fogParams);
    Flt(s, i.reflectionIntensity, f.reflectionIntensity);
    if (const int unit = s.TextureUnit(i.reflectionCube); unit >= 0) BindTexture(unit, f.reflection);
    // Globals reach what materials do not declare.
    for (const ShaderGlobal& g : ShaderGlobals()) {
        if (s.FindProperty(g.id)) continue;
        if (g.type == ShaderPropertyType::Texture) {
            if (const int unit = s.TextureUnit(g.id); unit >= 0) BindTexture(unit, g.texture.get());
        } else if (g.type == ShaderPropertyType::Float) {
            Flt(s, g.id, g.value.x);
        } else {
            Vec(s, g.id, g.value);
        }
    }
}

void DrawState::ApplyMaterial(Material& m)
{
    if (&m == material_) return;
    material_ = &m;
    Shader& s = *shader_;
    for (const Material::Value& v : m.values()) {
        switch (v.type) {
        case ShaderPropertyType::Float: Flt(s, v.id, v.v.x); break;
        case ShaderPropertyType::Color:
        case ShaderPropertyType::Vector: Vec(s, v.id, v.v); break;
        case ShaderPropertyType::Texture:
            if (const int unit = s.TextureUnit(v.id); unit >= 0) BindTexture(unit, v.texture ? v.texture.get() : v.fallback);
            Vec(s, v.stId, v.st);
            break;
        }
    }
}

void DrawState::SetObject(const Matrix4x4& m)
{
    Mat(*shader_, I().objectToWorld, m);
    if (shader_->Location(I().normalMatrix) >= 0) Mat(*shader_, I().normalMatrix, m.inverse().transpose());
    objectDirty_ = false;
}

void DrawState::Invalidate()
{
    shader_ = nullptr;
    material_ = nullptr;
    objectDirty_ = true;
}

} // namespace engine::detail
