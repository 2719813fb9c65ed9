#include "engine/render/Graphics.h"

#include <epoxy/gl.h>

#include "engine/core/Screen.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture2D.h"
#include "engine/render/detail/DrawState.h"

namespace engine {

void Graphics::Blit(Texture* source, RenderTexture* destination, Material* material)
{
    if (!RenderSystem::hasContext()) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    if (destination) {
        if (!destination->Create()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, destination->drawFramebuffer());
        glViewport(0, 0, destination->width(), destination->height());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width, Screen::height);
    }
    static Material* plain = new Material(Shader::Find("Hidden/Blit")); // one for the run
    Material* m = material ? material : plain;
    Shader* shader = m->shader();
    detail::FrameData frame;
    detail::DrawState state(frame);
    if (shader && state.UseShader(*shader)) {
        state.ApplyMaterial(*m);
        // A quad of 1 m scaled to the -1..1 view, whatever vertex stage the shader has.
        state.SetObject(Matrix4x4::Scale({2, 2, 1}));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        static const int mainTex = Shader::PropertyToID("_MainTex");
        const int unit = shader->TextureUnit(mainTex);
        if (unit >= 0) detail::BindTexture(unit, source);
        Mesh* quad = Mesh::GetPrimitive(PrimitiveType::Quad).get();
        if (quad->Bind()) {
            size_t offset = 0;
            int count = 0;
            quad->SubMeshRange(0, offset, count);
            glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
        }
        glBindVertexArray(0);
    }
    if (destination) destination->Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

bool Graphics::ReadBack(RenderTexture& source, Texture2D& destination)
{
    if (!RenderSystem::hasContext() || !source.Create()) return false;
    if (destination.width() != source.width() || destination.height() != source.height())
        destination.Reinitialize(source.width(), source.height());
    RenderTexture* previous = RenderTexture::active();
    RenderTexture::SetActive(&source);
    destination.ReadPixels(Rect(0, 0, static_cast<float>(source.width()), static_cast<float>(source.height())), 0, 0);
    RenderTexture::SetActive(previous);
    destination.Apply();
    return true;
}

bool Graphics::CopyTexture(Texture* source, Texture* destination)
{
    if (!source || !destination || source == destination) return false;
    auto* src2d = dynamic_cast<Texture2D*>(source);
    auto* dst2d = dynamic_cast<Texture2D*>(destination);
    auto* srcRt = dynamic_cast<RenderTexture*>(source);
    auto* dstRt = dynamic_cast<RenderTexture*>(destination);
    if (src2d && dst2d) {
        dst2d->CopyScaledFrom(*src2d);
        dst2d->Apply();
        return true;
    }
    if (dstRt) {
        if (!RenderSystem::hasContext()) return false;
        Blit(source, dstRt);
        return true;
    }
    if (srcRt && dst2d) {
        if (dst2d->width() == srcRt->width() && dst2d->height() == srcRt->height()) return ReadBack(*srcRt, *dst2d);
        Texture2D full(srcRt->width(), srcRt->height());
        if (!ReadBack(*srcRt, full)) return false;
        dst2d->CopyScaledFrom(full);
        dst2d->Apply();
        return true;
    }
    return false;
}

} // namespace engine
