#include "engine/render/RenderTexture.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/GLContext.h"

namespace engine {

namespace {
bool HasContext() { return SDL_GL_GetCurrentContext() != nullptr; }
RenderTexture* g_active = nullptr;

int ValidDepth(int bits) { return bits <= 0 ? 0 : (bits <= 16 ? 16 : 24); }
int ValidSamples(int s)
{
    if (s >= 8) return 8;
    if (s >= 4) return 4;
    if (s >= 2) return 2;
    return 1;
}
} // namespace

RenderTexture::RenderTexture(int width, int height, int depthBits, int samples)
    : width_(std::max(1, width)), height_(std::max(1, height)), depthBits_(ValidDepth(depthBits)),
      samples_(ValidSamples(samples))
{
}

RenderTexture::~RenderTexture()
{
    if (g_active == this) g_active = nullptr;
    Release();
}

void RenderTexture::SetSize(int width, int height)
{
    width = std::max(1, width);
    height = std::max(1, height);
    if (width == width_ && height == height_) return;
    Release();
    width_ = width;
    height_ = height;
}

bool RenderTexture::Create()
{
    if (fbo_ && glGeneration_ != GLContext::generation) Release(); // forgets names of a dead context
    if (fbo_) return true;
    if (!HasContext()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);

    GLuint n = 0;
    glGenTextures(1, &n);
    color_ = n;
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    const GLenum depthFormat = depthBits_ == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH24_STENCIL8;
    const GLenum depthAttachment = depthBits_ == 16 ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT;
    glGenFramebuffers(1, &n);
    fbo_ = n;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    if (depthBits_ > 0 && samples_ == 1) {
        glGenRenderbuffers(1, &n);
        depthRb_ = n;
        glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
        glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, depthRb_);
    }
    bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    if (ok && samples_ > 1) {
        glGenFramebuffers(1, &n);
        msFbo_ = n;
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &n);
        msColorRb_ = n;
        glBindRenderbuffer(GL_RENDERBUFFER, msColorRb_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColorRb_);
        if (depthBits_ > 0) {
            glGenRenderbuffers(1, &n);
            msDepthRb_ = n;
            glBindRenderbuffer(GL_RENDERBUFFER, msDepthRb_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, depthFormat, width_, height_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, depthAttachment, GL_RENDERBUFFER, msDepthRb_);
        }
        ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glGeneration_ = GLContext::generation;
    if (!ok) {
        Log::Error("render texture \"", name, "\" (", width_, "x", height_, ", ", samples_,
                   " samples): the driver refused the framebuffer");
        Release();
        return false;
    }
    // The resolved colour, the depth buffer, and the multisampled pair when there is one.
    const int64_t pixels = static_cast<int64_t>(width_) * height_;
    const int64_t depthBytes = depthBits_ == 0 ? 0 : (depthBits_ == 16 ? 2 : 4);
    share_.Set(pixels * 4 + (samples_ > 1 ? samples_ * pixels * (4 + depthBytes) : pixels * depthBytes));
    return true;
}

void RenderTexture::Release()
{
    share_.Set(0);
    if (!HasContext() || glGeneration_ != GLContext::generation) {
        // The context went first (shutdown); its objects went with it.
        color_ = depthRb_ = fbo_ = msColorRb_ = msDepthRb_ = msFbo_ = 0;
        return;
    }
    GLuint n;
    if (color_) { n = color_; glDeleteTextures(1, &n); }
    if (depthRb_) { n = depthRb_; glDeleteRenderbuffers(1, &n); }
    if (msColorRb_) { n = msColorRb_; glDeleteRenderbuffers(1, &n); }
    if (msDepthRb_) { n = msDepthRb_; glDeleteRenderbuffers(1, &n); }
    if (fbo_) { n = fbo_; glDeleteFramebuffers(1, &n); }
    if (msFbo_) { n = msFbo_; glDeleteFramebuffers(1, &n); }
    color_ = depthRb_ = fbo_ = msColorRb_ = msDepthRb_ = msFbo_ = 0;
}

uint32_t RenderTexture::GetNativeTexture()
{
    if (!Create()) return 0;
    return color_;
}

uint32_t RenderTexture::drawFramebuffer()
{
    if (!Create()) return 0;
    return msFbo_ ? msFbo_ : fbo_;
}

void RenderTexture::Resolve()
{
    if (!msFbo_ || !fbo_) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
}

RenderTexture* RenderTexture::active() { return g_active; }

void RenderTexture::SetActive(RenderTexture* target)
{
    g_active = target;
    if (!HasContext()) return;
    // Reads come from the resolved texture, so a ReadPixels after drawing sees the picture.
    if (target) {
        target->Resolve();
        glBindFramebuffer(GL_FRAMEBUFFER, target->drawFramebuffer());
        if (target->msFbo_) glBindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo_);
        glViewport(0, 0, target->width_, target->height_);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// ---- Cubemap -------------------------------------------------------------------------------

Cubemap::Cubemap(int size) : size_(std::max(1, size))
{
    for (auto& f : faces_) f.assign(static_cast<size_t>(size_) * size_, 0xff000000u);
}

Cubemap::~Cubemap()
{
    if (glName_ && HasContext() && glGeneration_ == GLContext::generation) {
        GLuint n = glName_;
        glDeleteTextures(1, &n);
    }
}

uint32_t Cubemap::nativeTarget() const { return GL_TEXTURE_CUBE_MAP; }

namespace {
// The direction GL samples for texel (s, t) of a face, in GL's cube-map convention.
Vector3 FaceDirection(int face, float s, float t)
{
    const float sc = 2 * s - 1, tc = 2 * t - 1;
    switch (face) {
    case 0: return {1, -tc, -sc};
    case 1: return {-1, -tc, sc};
    case 2: return {sc, 1, tc};
    case 3: return {sc, -1, -tc};
    case 4: return {sc, -tc, 1};
    default: return {-sc, -tc, -1};
    }
}

uint32_t Pack(Color c)
{
    const Color32 b(c);
    return static_cast<uint32_t>(b.r) | (static_cast<uint32_t>(b.g) << 8) | (static_cast<uint32_t>(b.b) << 16) |
           (static_cast<uint32_t>(b.a) << 24);
}

Color GradientAt(float y, Color top, Color horizon, Color bottom)
{
    return y >= 0 ? Color::Lerp(horizon, top, std::pow(y, 0.6f)) : Color::Lerp(horizon, bottom, std::pow(-y, 0.6f));
}
} // namespace

void Cubemap::FillGradient(Color top, Color horizon, Color bottom)
{
    for (int f = 0; f < 6; ++f)
        for (int t = 0; t < size_; ++t)
            for (int s = 0; s < size_; ++s) {
                const Vector3 d = FaceDirection(f, (s + 0.5f) / size_, (t + 0.5f) / size_).normalized();
                faces_[f][static_cast<size_t>(t) * size_ + s] = Pack(GradientAt(d.y, top, horizon, bottom));
            }
    dirty_ = true;
}

Color Cubemap::Sample(Vector3 d) const
{
    const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
    int face;
    float sc, tc, ma;
    if (ax >= ay && ax >= az) { face = d.x > 0 ? 0 : 1; ma = ax; sc = d.x > 0 ? -d.z : d.z; tc = -d.y; }
    else if (ay >= az) { face = d.y > 0 ? 2 : 3; ma = ay; sc = d.x; tc = d.y > 0 ? d.z : -d.z; }
    else { face = d.z > 0 ? 4 : 5; ma = az; sc = d.z > 0 ? d.x : -d.x; tc = -d.y; }
    if (ma <= 0) return Color::black;
    const int s = std::clamp(static_cast<int>((sc / ma + 1) * 0.5f * size_), 0, size_ - 1);
    const int t = std::clamp(static_cast<int>((tc / ma + 1) * 0.5f * size_), 0, size_ - 1);
    const uint32_t p = faces_[face][static_cast<size_t>(t) * size_ + s];
    return Color32(p & 0xff, (p >> 8) & 0xff, (p >> 16) & 0xff, p >> 24);
}

uint32_t Cubemap::GetNativeTexture()
{
    if (!HasContext()) return 0;
    if (glGeneration_ != GLContext::generation) {
        glName_ = 0;
        share_.Set(0);
        dirty_ = true;
        glGeneration_ = GLContext::generation;
    }
    if (!glName_) {
        GLuint n = 0;
        glGenTextures(1, &n);
        glName_ = n;
    }
    if (dirty_) {
        glBindTexture(GL_TEXTURE_CUBE_MAP, glName_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (int f = 0; f < 6; ++f)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, size_, size_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         faces_[f].data());
        share_.Set(6 * RenderMemory::TextureBytes(size_, size_, false));
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        dirty_ = false;
    }
    return glName_;
}

} // namespace engine
