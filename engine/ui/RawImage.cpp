#include "engine/ui/RawImage.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/UiTextures.h"

namespace engine {

ENGINE_FIELDS(RawImage, texture, uvRect)

void RawImage::SetTexture(std::shared_ptr<Texture2D> tex)
{
    texture_ = std::move(tex);
    codeTexture_ = static_cast<bool>(texture_);
    loadedPath_ = texture;
}

Texture2D* RawImage::GetTexture()
{
    if (!codeTexture_ && loadedPath_ != texture) {
        loadedPath_ = texture;
        texture_ = UiTextures::Load(texture, this, "texture");
    }
    return texture_.get();
}

void RawImage::PopulateMesh(UiMesh& mesh, const UiDrawContext& context)
{
    mesh.AddQuad(context.screenRect, Rect(uvRect.x, uvRect.y, uvRect.z, uvRect.w), VertexColor(context.groupAlpha));
}

} // namespace engine
