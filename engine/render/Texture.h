#pragma once
// What materials, cameras and blits accept as a texture: anything that can name a GL texture
// and report its size. Texture2D keeps CPU pixels; RenderTexture lives on the GPU only.

#include <cstdint>
#include <string>

namespace engine {

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The GL texture name, creating or uploading first when needed; 0 without a GL context.
    virtual uint32_t GetNativeTexture() = 0;
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    virtual uint32_t nativeTarget() const;
};

} // namespace engine
