#pragma once
// Loaded scenes and the build list: single and additive loads, background loads and unloads,
// the persistent scene, and the object searches that span every loaded scene.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Callbacks.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/AsyncOperation.h"
#include "engine/scene/Scene.h"

namespace engine {

struct BuildEntry {
    std::string name;
    std::string path; // relative to the content folder
};

class SceneManager {
public:
    // Build list.
    static void SetBuildList(std::vector<BuildEntry> entries);
    // Reads {"scenes": [{"name": ..., "path": ...}, ...]}; false (and a log line) when unusable.
    static bool LoadBuildList(const std::string& file);
    static const std::vector<BuildEntry>& buildList();
    static int sceneCountInBuildSettings();
    static int BuildIndexOf(std::string_view name); // -1 when not in the build

    // Loads replace or add scenes at the end of the current frame.
    static void LoadScene(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static void LoadScene(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    // Completes in a later frame; parsing may run off the main thread.
    static AsyncOperation LoadSceneAsync(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation LoadSceneAsync(std::string_view name, LoadSceneMode mode = LoadSceneMode::Single);
    static AsyncOperation UnloadSceneAsync(Scene scene);
    static AsyncOperation UnloadSceneAsync(int buildIndex);
    static AsyncOperation UnloadSceneAsync(std::string_view name);
    // Loads at once, outside the frame (start-up, tools and tests). False when refused.
    static bool LoadSceneNow(int buildIndex, LoadSceneMode mode = LoadSceneMode::Single);
    static bool LoadScenePathNow(const std::string& path, LoadSceneMode mode = LoadSceneMode::Single,
                                 int buildIndex = -1);

    static Scene GetActiveScene();
    static bool SetActiveScene(Scene scene);
    static int sceneCount(); // loaded scenes, not counting the persistent one
    static Scene GetSceneAt(int index);
    static Scene GetSceneByName(std::string_view name);
    static Scene GetSceneByBuildIndex(int buildIndex);
    static Scene CreateScene(std::string name); // an empty scene made at run time
    static Scene persistentScene();
    static void MoveObjectToScene(SceneObject* object, Scene scene);

    static inline Callbacks<Scene, LoadSceneMode> sceneLoaded;
    static inline Callbacks<Scene> sceneUnloaded;
    static inline Callbacks<Scene, Scene> activeSceneChanged;

    // When set (headless runs), a background operation always completes in the frame after
    // it was asked for, however long parsing takes, so runs repeat frame for frame.
    static inline bool deterministicLoads = true;

    // Frame phases.
    static void AdvanceOperations();
    static void ApplyPendingLoads();
    static bool HasPendingWork();
    // Loads and unloads finished so far, in frames or at once (a scene file that fails to load
    // included). With HasPendingWork it lets a watcher outside the frame (--stats) tell which
    // frames changed scenes without knowing why the game changed them.
    static uint64_t completedOperations();

    // Every object of every loaded scene (the persistent one included), pre-order.
    static void ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive);
    static void ForEachRoot(const std::function<void(SceneObject&)>& visit);

    // Destroys every scene, the persistent one too (shutdown and test isolation).
    static void UnloadAll();
    static void Reset();

    // Engine-internal bookkeeping of root objects.
    static void RegisterRoot(SceneObject& root);
    static void UnregisterRoot(SceneObject& root);
    static int RootIndexOf(const SceneObject& root);
    static void SetRootIndex(SceneObject& root, int index);
    static void SetSceneOfHierarchy(SceneObject& object, int sceneHandle);

private:
    friend struct Scene;
};

// Moves a root object (or the root of the given object) into the persistent scene.
void DontDestroyOnLoad(SceneObject* object);

// Searches across loaded scenes.
// By name, or by a path of names "Root/Child"; active objects only.
SceneObject* Find(std::string_view nameOrPath);
// By path, including inactive objects (walkthrough queries, tools).
SceneObject* FindIncludingInactive(std::string_view path);
SceneObject* FindWithTag(std::string_view tag);
std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false)
{
    std::vector<T*> out;
    SceneManager::ForEachObject([&](SceneObject& o) { o.GetComponents(out); }, includeInactive);
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false)
{
    T* found = nullptr;
    SceneManager::ForEachObject(
        [&](SceneObject& o) {
            if (!found) found = o.GetComponent<T>();
        },
        includeInactive);
    return found;
}

} // namespace engine
