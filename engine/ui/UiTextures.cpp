#include "engine/ui/UiTextures.h"

#include "engine/core/Component.h"
#include "engine/data/FieldAccess.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureLibrary.h"

namespace engine {

namespace {
std::string Who(const Component* owner, std::string_view field)
{
    if (!owner || !owner->sceneObject()) return std::string(field);
    return "object \"" + ObjectPath(*owner->sceneObject()) + "\" " + owner->typeName() + "." + std::string(field);
}
} // namespace

Texture2D* UiTextures::Load(std::string_view contentPath, const Component* owner, std::string_view field)
{
    if (contentPath.empty()) return nullptr;
    return TextureLibrary::Get(contentPath, Who(owner, field));
}

Texture* UiTextureSlot::Get(const std::string& path, const Component* owner, std::string_view field)
{
    if (fromCode_) {
        if (texture_) return texture_.get();
        fromCode_ = false; // destroyed by its owner: the path's image, if any, shows again
        loadedPath_.clear();
    }
    // Asked again while none: the library remembers a failure, so that costs one lookup.
    if (loadedPath_ != path || (!texture_ && !path.empty())) {
        loadedPath_ = path;
        texture_ = UiTextures::Load(path, owner, field);
    }
    return texture_.get();
}

void UiTextureSlot::Set(Texture* texture, const std::string& path)
{
    texture_ = texture;
    fromCode_ = texture != nullptr;
    loadedPath_ = path;
}

} // namespace engine
