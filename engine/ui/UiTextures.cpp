#include "engine/ui/UiTextures.h"

#include <map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/data/Content.h"
#include "engine/data/FieldAccess.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>& Cache()
{
    static std::map<std::string, std::shared_ptr<Texture2D>, std::less<>> cache;
    return cache;
}

std::string Who(const Component* owner, std::string_view field)
{
    if (!owner || !owner->sceneObject()) return std::string(field);
    return "object \"" + ObjectPath(*owner->sceneObject()) + "\" " + owner->typeName() + "." + std::string(field);
}
} // namespace

std::shared_ptr<Texture2D> UiTextures::Load(std::string_view contentPath, const Component* owner, std::string_view field)
{
    if (contentPath.empty()) return nullptr;
    auto& cache = Cache();
    if (auto it = cache.find(contentPath); it != cache.end()) return it->second;
    std::string file, reason;
    std::shared_ptr<Texture2D> tex;
    if (!Content::Resolve(contentPath, file, &reason)) {
        Log::Error(Who(owner, field), ": image \"", contentPath, "\" refused (", reason, ")");
    } else {
        tex = Texture2D::LoadFromFile(file); // logs the file and the reason when unusable
        if (!tex) Log::Error(Who(owner, field), ": image \"", contentPath, "\" cannot be shown");
        else tex->wrapMode = TextureWrapMode::Clamp;
    }
    cache.emplace(std::string(contentPath), tex); // a failure is remembered, so it is logged once
    return tex;
}

void UiTextures::Clear() { Cache().clear(); }

Texture2D* UiTextureSlot::Get(const std::string& path, const Component* owner, std::string_view field)
{
    if (!fromCode_ && loadedPath_ != path) {
        loadedPath_ = path;
        texture_ = UiTextures::Load(path, owner, field);
    }
    return texture_.get();
}

void UiTextureSlot::Set(std::shared_ptr<Texture2D> texture, const std::string& path)
{
    texture_ = std::move(texture);
    fromCode_ = static_cast<bool>(texture_);
    loadedPath_ = path;
}

} // namespace engine
