#include "engine/ui/RawImage.h"

#include "engine/data/TypeRegistry.h"

namespace engine {

ENGINE_FIELDS(RawImage, Graphic, texture, uvRect)

void RawImage::SetTexture(Texture* tex) { texture_.Set(tex, texture); }

Texture* RawImage::GetTexture() { return texture_.Get(texture, this, "texture"); }

void RawImage::PopulateMesh(UiMesh& mesh, const UiDrawContext& context)
{
    mesh.AddQuad(context.screenRect, Rect(uvRect.x, uvRect.y, uvRect.z, uvRect.w), VertexColor(context.groupAlpha));
}

} // namespace engine
