#pragma once
// Images named by content path in UI data ("textures/ui/ring.png"), each decoded once and
// shared. Paths come from data files, so they are checked against the content folder.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Texture2D;
class Component;

class UiTextures {
public:
    // The decoded image, or null after one error line naming the path, the object and the
    // field that asked for it. A path that failed is not retried (and not logged again).
    static std::shared_ptr<Texture2D> Load(std::string_view contentPath, const Component* owner, std::string_view field);
    // Forgets every cached image (shutdown, tests).
    static void Clear();
};

// The texture of a graphic that names one by content path: loaded when first asked for and
// again whenever the path changes, unless code set a texture, which stays until it is cleared.
class UiTextureSlot {
public:
    Texture2D* Get(const std::string& path, const Component* owner, std::string_view field);
    // A texture from code (null goes back to the path); `path` counts as loaded.
    void Set(std::shared_ptr<Texture2D> texture, const std::string& path);

private:
    std::shared_ptr<Texture2D> texture_;
    std::string loadedPath_;
    bool fromCode_ = false;
};

} // namespace engine
