#pragma once
// A texture cameras draw into (portal views, camera feeds): colour plus an optional depth
// buffer, optionally multisampled (resolved into the sampled colour texture after drawing).

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/Texture.h"

namespace engine {

class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depthBits = 24, int samples = 1);
    ~RenderTexture() override;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const override { return width_; }
    int height() const override { return height_; }
    int depth() const { return depthBits_; }          // 0, 16 or 24 bits
    int antiAliasing() const { return samples_; }     // 1, 2, 4 or 8
    // Changing the size or format releases the GL objects; they are made again on next use.
    void SetSize(int width, int height);

    // Makes the GL objects; false without a context or when the driver refuses.
    bool Create();
    void Release();
    bool IsCreated() const { return fbo_ != 0; }

    uint32_t GetNativeTexture() override; // the resolved colour texture
    // The framebuffer to draw into (the multisampled one when samples > 1).
    uint32_t drawFramebuffer();
    // Copies the multisampled image into the sampled texture; no-op without multisampling.
    void Resolve();

    // The target draws and ReadPixels go to; null is the screen.
    static RenderTexture* active();
    static void SetActive(RenderTexture* target);

private:
    int width_, height_, depthBits_, samples_;
    uint32_t color_ = 0, depthRb_ = 0, fbo_ = 0;
    uint32_t msColorRb_ = 0, msDepthRb_ = 0, msFbo_ = 0;
    uint32_t glGeneration_ = 0;
    RenderMemory::Share share_{RenderMemory::Kind::RenderTargets};
};

// A cube texture for reflections, made in code (a vertical gradient is all the game needs).
class Cubemap : public Texture {
public:
    explicit Cubemap(int size);
    ~Cubemap() override;
    int width() const override { return size_; }
    int height() const override { return size_; }
    uint32_t GetNativeTexture() override;
    uint32_t nativeTarget() const override;

    // Sky colour straight up, horizon colour at the horizon, ground colour straight down.
    void FillGradient(Color top, Color horizon, Color bottom);
    // Direction-based CPU lookup (nearest texel), for tests and CPU-side effects.
    Color Sample(Vector3 direction) const;

private:
    int size_;
    std::vector<uint32_t> faces_[6]; // RGBA8 packed, +X -X +Y -Y +Z -Z
    uint32_t glName_ = 0;
    uint32_t glGeneration_ = 0;
    bool dirty_ = true;
    RenderMemory::Share share_{RenderMemory::Kind::Textures};
};

} // namespace engine
