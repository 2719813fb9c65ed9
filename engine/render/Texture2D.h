#pragma once
// A 2D texture: RGBA8 pixels kept on the CPU (for GetPixel, picking and copies) and uploaded to
// the GPU when it is next drawn after Apply (or a block write), so a picture nobody shows (a
// camera image, a flip-book's source frames) never costs an upload.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/render/RenderMemory.h"
#include "engine/render/Texture.h"

namespace engine {

enum class FilterMode : int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : int32_t { Repeat = 0, Clamp = 1, Mirror = 2 };

class Texture2D : public Texture {
public:
    Texture2D(int width, int height);
    ~Texture2D();
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Decodes a PNG (or any format stb_image reads) from a file; the caller owns the texture.
    // Null with the reason in `error`, or without `error` in a log line naming the file.
    static std::unique_ptr<Texture2D> LoadFromFile(const std::string& path, std::string* error = nullptr);
    static std::unique_ptr<Texture2D> LoadFromMemory(const uint8_t* data, size_t size, const std::string& nameForLog,
                                                     std::string* error = nullptr);

    int width() const override { return width_; }
    int height() const override { return height_; }
    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Out-of-range coordinates clamp (as the CPU-side readers of picking expect).
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);
    // Bilinear sample at texture coordinates u, v in 0..1 (wrap mode applied).
    Color GetPixelBilinear(float u, float v) const;
    void SetPixels32(const std::vector<Color32>& pixels); // size must be width*height
    // Writes a block of blockWidth x blockHeight pixels (rows bottom-up) at x, y; a block that
    // does not lie wholly inside is refused with a log line. Only the region written since the
    // last upload goes to the GPU, so a texture filled piece by piece (a font atlas) costs one
    // small upload per change, not the whole texture.
    void SetPixels32(int x, int y, int blockWidth, int blockHeight, const Color32* pixels);
    const std::vector<Color32>& GetPixels32() const { return pixels_; }
    // Changes the size; pixels become transparent black.
    void Reinitialize(int width, int height);

    // Marks the CPU pixels for upload, which happens at the texture's next use on the GPU.
    void Apply();
    // The GL texture name, uploading first when needed; 0 without a GL context.
    uint32_t GetNativeTexture() override;

    // Reads a block of the framebuffer being drawn (RenderTexture::active, else the screen)
    // into the CPU pixels at (destX, destY), bottom-up. Without GL the pixels stay as they are.
    void ReadPixels(const Rect& source, int destX, int destY);
    // A bilinear copy of `source` scaled to this texture's size (CPU; no GL needed).
    void CopyScaledFrom(const Texture2D& source);

    // White, black and mid-grey 4x4 textures shared by everything that needs a default; they
    // live for the whole process.
    static Texture2D* whiteTexture();
    static Texture2D* blackTexture();
    static Texture2D* grayTexture();

private:
    void Upload();
    void MarkDirty(int x0, int y0, int x1, int y1);
    int width_ = 0;
    int height_ = 0;
    std::vector<Color32> pixels_;
    uint32_t glName_ = 0;
    uint32_t glGeneration_ = 0;
    bool dirty_ = true;            // everything goes up at the next upload
    int dirtyX0_ = 0, dirtyY0_ = 0; // else this region, when not empty (x1, y1 exclusive)
    int dirtyX1_ = 0, dirtyY1_ = 0;
    int storedWidth_ = 0, storedHeight_ = 0; // the GL texture's size, 0 before its first upload
    FilterMode uploadedFilter_ = FilterMode::Bilinear;
    TextureWrapMode uploadedWrap_ = TextureWrapMode::Repeat;
    bool mipmapped_ = false; // the GL texture has its mipmap chain
    RenderMemory::Share glShare_{RenderMemory::Kind::Textures};
    RenderMemory::Share pixelShare_{RenderMemory::Kind::TexturePixels};
};

} // namespace engine
