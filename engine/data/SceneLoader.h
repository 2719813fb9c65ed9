#pragma once
// Turns scene files into live objects in two steps: Prepare reads and checks a file without
// creating anything (safe on a loader thread); Build creates the objects on the main thread.

#include <memory>
#include <string>
#include <vector>

#include "engine/data/PreparedScene.h"

namespace engine {

class SceneObject;
class Transform;

class SceneLoader {
public:
    // `path` is relative to the content folder ("scenes/Boot.json"). Errors are logged, each
    // naming file, object path and field; a scene that cannot work gives nullptr.
    static std::shared_ptr<const PreparedScene> Prepare(const std::string& path);
    // Creates the objects into the scene; active objects are woken and enabled.
    static void Build(const PreparedScene& scene, int sceneHandle);
    // The scene's own name as written in the file.
    static const std::string& NameOf(const PreparedScene& scene);

    // A template file: one object description at top level. Cached for the whole run (see
    // AssetDatabase); nullptr when it cannot be used. Thread-safe.
    static std::shared_ptr<const PreparedScene> PrepareTemplate(const std::string& path);

    // Where the roots of a build go and how the first root is placed.
    struct BuildOptions {
        Transform* parent = nullptr;       // roots become its children, in its scene
        const Vector3* position = nullptr; // world position of the first root
        const Quaternion* rotation = nullptr;
        const std::string* rootName = nullptr;
    };
    // Creates every object of the plan and returns the roots, after Awake/OnEnable have run.
    static std::vector<SceneObject*> BuildRoots(const PreparedScene& plan, int sceneHandle, const BuildOptions& options);
};

} // namespace engine
