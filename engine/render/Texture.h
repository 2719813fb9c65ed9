#pragma once
// What materials, cameras, blits and the UI accept as a texture: an engine object that names a
// GL texture and reports its size. Texture2D keeps CPU pixels; RenderTexture lives on the GPU
// only. Users hold textures as Ref<>, which reads as none once the texture is destroyed; the
// owner (the texture library for loaded images, the creator for render and writable textures)
// destroys it, which releases its GL objects.

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Texture : public Object {
public:
    ~Texture() override = default;
    std::string name;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The GL texture name, creating or uploading first when needed; 0 without a GL context.
    virtual uint32_t GetNativeTexture() = 0;
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP.
    virtual uint32_t nativeTarget() const;
};

} // namespace engine
