#pragma once
// Images named by content path in UI data ("textures/ui/ring.png"). The texture library loads
// and owns them (paths come from data files and are checked against the content folder); the
// UI keeps Ref<>s.

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/render/Texture.h"

namespace engine {

class Texture2D;
class Component;

class UiTextures {
public:
    // The decoded image, or null after one error line naming the path, the object and the
    // field that asked for it. A path that failed is not retried (and not logged again).
    static Texture2D* Load(std::string_view contentPath, const Component* owner, std::string_view field);
};

// The texture of a graphic that names one by content path: loaded when first asked for and
// again whenever the path changes (or the library let it go), unless code set a texture, which
// stays until it is cleared or destroyed. The slot never owns its texture.
class UiTextureSlot {
public:
    Texture* Get(const std::string& path, const Component* owner, std::string_view field);
    // A texture from code (null goes back to the path); `path` counts as loaded.
    void Set(Texture* texture, const std::string& path);

private:
    Ref<Texture> texture_;
    std::string loadedPath_;
    bool fromCode_ = false;
};

} // namespace engine
