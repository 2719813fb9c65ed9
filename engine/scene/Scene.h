#pragma once
// A loaded scene, seen through a small value handle: equal handles name the same scene, and a
// handle of an unloaded scene reads as invalid.

#include <string>
#include <vector>

namespace engine {

class SceneObject;

enum class LoadSceneMode : int32_t { Single = 0, Additive = 1 };

struct Scene {
    int handle = 0;

    bool IsValid() const;
    bool isLoaded() const;
    const std::string& name() const;
    const std::string& path() const;
    int buildIndex() const; // -1 for scenes outside the build list (and the persistent scene)
    size_t rootCount() const;
    std::vector<SceneObject*> GetRootObjects() const;

    bool operator==(const Scene&) const = default;
};

} // namespace engine
