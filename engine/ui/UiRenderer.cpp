#include "engine/ui/UiRenderer.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <cstddef>
#include <string>

#include "engine/render/GLProgram.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Written against the game's one interface between the stages (GLProgram::kVertexOutputs), so
// a software rasteriser's code for it serves the UI and the world alike.
const char* kVertexShader = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
void main()
{
    vWorldPos = UnusedPosition(vec4(aPosition, aUv));
    vNormal = UnusedNormal(vec4(aPosition, aUv));
    vUV = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragmentShader = R"(
uniform sampler2D uTexture;
void main()
{
    fragColor = FinalColor(texture(uTexture, vUV) * vColor);
}
)";

struct GlState {
    void* context = nullptr;
    GLuint program = 0, vao = 0, vbo = 0, sampler = 0;
    GLint screenLocation = -1, textureLocation = -1;
    bool failed = false;
};

GlState& G()
{
    static GlState s;
    return s;
}

// The vertex buffer's storage, which GL re-specifies to the batch's size every frame.
RenderMemory::Share& BatchShare()
{
    static RenderMemory::Share share{RenderMemory::Kind::Buffers};
    return share;
}

// GL objects belong to one context: a new context (a reopened window) gets new ones.
bool Prepare()
{
    GlState& g = G();
    void* current = SDL_GL_GetCurrentContext();
    if (g.context == current && (g.program || g.failed)) return !g.failed;
    g = GlState{};
    BatchShare().Set(0);
    g.context = current;
    g.program = GLProgram::Build(std::string(GLProgram::kVertexOutputs) + kVertexShader,
                                 std::string(GLProgram::kFragmentInputs) + kFragmentShader, "UI");
    if (!g.program) {
        g.failed = true;
        return false;
    }
    g.screenLocation = glGetUniformLocation(g.program, "uScreen");
    g.textureLocation = glGetUniformLocation(g.program, "uTexture");

    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    // UI pictures never repeat and need no mipmaps, whatever their texture says for meshes: a
    // sampler object of our own decides, so one loaded image serves a material and an Image.
    glGenSamplers(1, &g.sampler);
    glSamplerParameteri(g.sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g.sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(g.sampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(g.sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return true;
}

} // namespace

void UiRenderer::Draw(const std::vector<UiElement>& elements, int width, int height)
{
    if (width <= 0 || height <= 0 || !SDL_GL_GetCurrentContext() || !Prepare()) return;
    GlState& g = G();
    RenderPassTimer pass(RenderPass::Ui);

    // One vertex upload for the whole UI; a draw call per run of one texture. Graphics append
    // straight to the batch, which keeps its storage from frame to frame.
    std::vector<UiVertex>& batch = batch_.vertices;
    batch_.Clear();
    runs_.clear();
    for (const UiElement& e : elements) {
        const size_t first = batch.size();
        e.graphic->PopulateMesh(batch_, UiDrawContext{e.screenRect, e.scale, e.groupAlpha});
        const GLsizei count = static_cast<GLsizei>(batch.size() - first);
        if (count == 0) continue;
        // Untextured graphics (and cube maps, which a quad cannot show) sample white.
        Texture* tex = e.graphic->mainTexture();
        if (!tex || tex->nativeTarget() != GL_TEXTURE_2D) tex = Texture2D::whiteTexture();
        const GLuint name = tex->GetNativeTexture();
        if (!runs_.empty() && runs_.back().texture == name) runs_.back().count += count;
        else runs_.push_back({name, static_cast<GLint>(first), count});
    }
    if (batch.empty()) return;

    const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean blend = glIsEnabled(GL_BLEND), scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, width, height);

    glUseProgram(g.program);
    glUniform2f(g.screenLocation, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(g.textureLocation, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, g.sampler);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch.size() * sizeof(UiVertex)), batch.data(), GL_STREAM_DRAW);
    BatchShare().Set(static_cast<int64_t>(batch.size() * sizeof(UiVertex)));
    for (const Run& r : runs_) {
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, r.first, r.count);
    }
    glBindVertexArray(0);
    glBindSampler(0, 0);
    glUseProgram(0);

    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
    if (scissor) glEnable(GL_SCISSOR_TEST);
}

void UiRenderer::Release()
{
    GlState& g = G();
    if (g.context && g.context == SDL_GL_GetCurrentContext()) {
        if (g.program) glDeleteProgram(g.program);
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        if (g.sampler) glDeleteSamplers(1, &g.sampler);
    }
    g = GlState{};
    BatchShare().Set(0);
    batch_ = UiMesh{};
    runs_ = {};
}

} // namespace engine
