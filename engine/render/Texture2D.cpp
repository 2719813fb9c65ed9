#include "engine/render/Texture2D.h"

#include <epoxy/gl.h>
#include <stb_image.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/render/GLContext.h"

namespace engine {

namespace {

Color ToColor(Color32 c) { return static_cast<Color>(c); }

bool HasContext() { return SDL_GL_GetCurrentContext() != nullptr; }

int WrapIndex(int i, int n, TextureWrapMode mode)
{
    if (n <= 0) return 0;
    switch (mode) {
    case TextureWrapMode::Clamp: return std::clamp(i, 0, n - 1);
    case TextureWrapMode::Mirror: {
        const int period = 2 * n;
        int m = ((i % period) + period) % period;
        return m < n ? m : period - 1 - m;
    }
    case TextureWrapMode::Repeat:
    default: return ((i % n) + n) % n;
    }
}

} // namespace

Texture2D::Texture2D(int width, int height) { Reinitialize(width, height); }

Texture2D::~Texture2D()
{
    if (glName_ && HasContext() && glGeneration_ == GLContext::generation) {
        const GLuint n = glName_;
        glDeleteTextures(1, &n);
    }
}

namespace {
// Takes stb_image's RGBA rows (top row first) into a texture, bottom-up like the screen.
std::unique_ptr<Texture2D> FromDecoded(stbi_uc* pixels, int w, int h, const std::string& name, std::string* error)
{
    if (!pixels) {
        const std::string why = std::string("image cannot be decoded (") + stbi_failure_reason() + ")";
        if (error) *error = why;
        else Log::Error(name, ": ", why);
        return nullptr;
    }
    std::vector<Color32> rows(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const Color32*>(pixels) + static_cast<size_t>(h - 1 - y) * w, w,
                    rows.begin() + static_cast<size_t>(y) * w);
    stbi_image_free(pixels);
    auto tex = std::make_unique<Texture2D>(w, h);
    tex->name = name;
    tex->SetPixels32(rows);
    return tex;
}
} // namespace

std::unique_ptr<Texture2D> Texture2D::LoadFromMemory(const uint8_t* data, size_t size, const std::string& nameForLog,
                                                     std::string* error)
{
    int w = 0, h = 0, comp = 0;
    stbi_uc* pixels = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
    return FromDecoded(pixels, w, h, nameForLog, error);
}

std::unique_ptr<Texture2D> Texture2D::LoadFromFile(const std::string& path, std::string* error)
{
    if (!std::ifstream(path, std::ios::binary)) {
        if (error) *error = "image file cannot be read";
        else Log::Error(path, ": image file cannot be read");
        return nullptr;
    }
    int w = 0, h = 0, comp = 0;
    stbi_uc* pixels = stbi_load(path.c_str(), &w, &h, &comp, 4);
    return FromDecoded(pixels, w, h, path, error);
}

void Texture2D::Reinitialize(int width, int height)
{
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    pixels_.assign(static_cast<size_t>(width_) * height_, Color32{0, 0, 0, 0});
    pixelShare_.Set(static_cast<int64_t>(pixels_.size() * sizeof(Color32)));
    dirty_ = true;
}

Color Texture2D::GetPixel(int x, int y) const
{
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return ToColor(pixels_[static_cast<size_t>(y) * width_ + x]);
}

void Texture2D::SetPixel(int x, int y, Color c)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = Color32(c);
}

Color Texture2D::GetPixelBilinear(float u, float v) const
{
    const float fx = u * width_ - 0.5f, fy = v * height_ - 0.5f;
    const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    const float tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        return ToColor(pixels_[static_cast<size_t>(WrapIndex(y, height_, wrapMode)) * width_ + WrapIndex(x, width_, wrapMode)]);
    };
    const Color a = Color::Lerp(at(x0, y0), at(x0 + 1, y0), tx);
    const Color b = Color::Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), tx);
    return Color::Lerp(a, b, ty);
}

void Texture2D::SetPixels32(const std::vector<Color32>& pixels)
{
    if (pixels.size() != pixels_.size()) {
        Log::Error("texture \"", name, "\": SetPixels32 with ", pixels.size(), " pixels for a ", width_, "x", height_,
                   " texture; ignored");
        return;
    }
    pixels_ = pixels;
    dirty_ = true;
}

void Texture2D::SetPixels32(int x, int y, int blockWidth, int blockHeight, const Color32* pixels)
{
    if (blockWidth <= 0 || blockHeight <= 0) return;
    if (!pixels || x < 0 || y < 0 || x + blockWidth > width_ || y + blockHeight > height_) {
        Log::Error("texture \"", name, "\": SetPixels32 of a ", blockWidth, "x", blockHeight, " block at ", x, ",", y,
                   " outside the ", width_, "x", height_, " texture; ignored");
        return;
    }
    for (int row = 0; row < blockHeight; ++row)
        std::copy_n(pixels + static_cast<size_t>(row) * blockWidth, blockWidth,
                    pixels_.begin() + static_cast<size_t>(y + row) * width_ + x);
    MarkDirty(x, y, x + blockWidth, y + blockHeight);
}

void Texture2D::MarkDirty(int x0, int y0, int x1, int y1)
{
    if (dirtyX1_ <= dirtyX0_ || dirtyY1_ <= dirtyY0_) {
        dirtyX0_ = x0, dirtyY0_ = y0, dirtyX1_ = x1, dirtyY1_ = y1;
        return;
    }
    dirtyX0_ = std::min(dirtyX0_, x0), dirtyY0_ = std::min(dirtyY0_, y0);
    dirtyX1_ = std::max(dirtyX1_, x1), dirtyY1_ = std::max(dirtyY1_, y1);
}

void Texture2D::Apply() { dirty_ = true; }

uint32_t Texture2D::GetNativeTexture()
{
    if (!HasContext()) return 0;
    if (glGeneration_ != GLContext::generation) {
        glName_ = 0; // made in a context that is gone, with its storage
        glShare_.Set(0);
        dirty_ = true;
    }
    const bool region = dirtyX1_ > dirtyX0_ && dirtyY1_ > dirtyY0_;
    if (dirty_ || region || !glName_ || uploadedFilter_ != filterMode || uploadedWrap_ != wrapMode) Upload();
    return glName_;
}

void Texture2D::Upload()
{
    if (glGeneration_ != GLContext::generation) glName_ = 0;
    glGeneration_ = GLContext::generation;
    if (!glName_) {
        GLuint n = 0;
        glGenTextures(1, &n);
        glName_ = n;
        storedWidth_ = storedHeight_ = 0;
        mipmapped_ = false;
    }
    glBindTexture(GL_TEXTURE_2D, glName_);
    // A region alone goes up by itself into storage of the same size; anything else whole.
    const bool region = dirtyX1_ > dirtyX0_ && dirtyY1_ > dirtyY0_;
    if (region && !dirty_ && (storedWidth_ != width_ || storedHeight_ != height_)) dirty_ = true;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (dirty_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
        storedWidth_ = width_;
        storedHeight_ = height_;
    } else if (region) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, dirtyX0_, dirtyY0_, dirtyX1_ - dirtyX0_, dirtyY1_ - dirtyY0_, GL_RGBA,
                        GL_UNSIGNED_BYTE, pixels_.data() + static_cast<size_t>(dirtyY0_) * width_ + dirtyX0_);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    const bool uploaded = dirty_ || region;
    if (uploaded && filterMode == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
    dirtyX0_ = dirtyY0_ = dirtyX1_ = dirtyY1_ = 0;
    const GLint mag = filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    const GLint min = filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : mag;
    if (filterMode == FilterMode::Trilinear && !uploaded && uploadedFilter_ != FilterMode::Trilinear)
        glGenerateMipmap(GL_TEXTURE_2D);
    if (filterMode == FilterMode::Trilinear) mipmapped_ = true;
    glShare_.Set(RenderMemory::TextureBytes(storedWidth_, storedHeight_, mipmapped_));
    const GLint wrap = wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE
                       : wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    dirty_ = false;
    uploadedFilter_ = filterMode;
    uploadedWrap_ = wrapMode;
}

namespace {
Texture2D* Solid(Color c)
{
    auto* t = new Texture2D(4, 4); // lives for the process: shared defaults are never freed
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t->SetPixel(x, y, c);
    return t;
}
} // namespace

Texture2D* Texture2D::whiteTexture()
{
    static Texture2D* t = Solid(Color{1, 1, 1, 1});
    return t;
}

Texture2D* Texture2D::blackTexture()
{
    static Texture2D* t = Solid(Color{0, 0, 0, 1});
    return t;
}

Texture2D* Texture2D::grayTexture()
{
    static Texture2D* t = Solid(Color{0.5f, 0.5f, 0.5f, 1});
    return t;
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY)
{
    if (!HasContext()) return;
    const int sx = static_cast<int>(source.x), sy = static_cast<int>(source.y);
    const int w = std::min(static_cast<int>(source.width), width_ - destX);
    const int h = std::min(static_cast<int>(source.height), height_ - destY);
    if (w <= 0 || h <= 0 || destX < 0 || destY < 0) return;
    std::vector<Color32> block(static_cast<size_t>(w) * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(sx, sy, w, h, GL_RGBA, GL_UNSIGNED_BYTE, block.data());
    // GL rows are bottom-up, as are ours: a straight copy.
    for (int y = 0; y < h; ++y)
        std::copy_n(block.begin() + static_cast<size_t>(y) * w, w,
                    pixels_.begin() + static_cast<size_t>(destY + y) * width_ + destX);
    dirty_ = true;
}

void Texture2D::CopyScaledFrom(const Texture2D& source)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const float u = (x + 0.5f) / width_, v = (y + 0.5f) / height_;
            pixels_[static_cast<size_t>(y) * width_ + x] = Color32(source.GetPixelBilinear(u, v));
        }
    dirty_ = true;
}

uint32_t Texture::nativeTarget() const { return GL_TEXTURE_2D; }

} // namespace engine
