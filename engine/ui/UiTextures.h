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

} // namespace engine
