#pragma once
// Texture-to-texture work outside the cameras: blits through a material, scaled copies and
// read-back of a render texture into CPU pixels.

#include "engine/math/Rect.h"

namespace engine {

class Material;
class RenderTexture;
class Texture;
class Texture2D;

class Graphics {
public:
    // Draws `source` over the whole of `destination` (the screen when null), through
    // `material` when given (its "_MainTex" becomes the source). No-op without GL.
    static void Blit(Texture* source, RenderTexture* destination, Material* material = nullptr);

    // Copies with scaling. Texture2D to Texture2D works on the CPU (no GL needed) and applies;
    // into a RenderTexture it blits; from a RenderTexture into a Texture2D it reads back.
    // False when the pair cannot be copied here (e.g. from a render texture without GL).
    static bool CopyTexture(Texture* source, Texture* destination);

    // The GPU picture of a render texture as CPU pixels in `destination` (resized to fit).
    static bool ReadBack(RenderTexture& source, Texture2D& destination);
};

} // namespace engine
