#pragma once
// Shows a texture as it is (a video frame, a camera feed, a render target) over a chosen
// part of it, without sprite slicing or fills.

#include <string>

#include "engine/math/Vector4.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiTextures.h"

namespace engine {

class RawImage : public Graphic {
public:
    std::string texture;           // content path; code may set a texture instead
    Vector4 uvRect{0, 0, 1, 1};    // x, y, width, height in texture coordinates

    // Any texture: an image, a camera feed's, a render texture. Its owner keeps it; once it is
    // destroyed this reads as none and the path's image, if any, shows again.
    void SetTexture(Texture* tex);
    Texture* GetTexture();

    void PopulateMesh(UiMesh& mesh, const UiDrawContext& context) override;
    Texture* mainTexture() override { return GetTexture(); }

private:
    UiTextureSlot texture_;
};

} // namespace engine
