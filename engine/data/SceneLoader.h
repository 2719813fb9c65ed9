#pragma once
// Turns scene files into live objects in two steps: Prepare reads and checks a file without
// creating anything (safe on a loader thread); Build creates the objects on the main thread.

#include <memory>
#include <string>

namespace engine {

struct PreparedScene;

class SceneLoader {
public:
    // `path` is relative to the content folder ("scenes/Boot.json"). Errors are logged, each
    // naming file, object path and field; a scene that cannot work gives nullptr.
    static std::shared_ptr<const PreparedScene> Prepare(const std::string& path);
    // Creates the objects into the scene; active objects are woken and enabled.
    static void Build(const PreparedScene& scene, int sceneHandle);
    // The scene's own name as written in the file.
    static const std::string& NameOf(const PreparedScene& scene);
};

} // namespace engine
