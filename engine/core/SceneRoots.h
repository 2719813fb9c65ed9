#pragma once
// What the object model needs from whoever keeps the loaded scenes' root lists. Scenes sit
// above core, so core only knows these hooks; the scene layer installs them at start-up (and
// until it does, objects simply belong to no scene's list).

namespace engine {

class SceneObject;

struct SceneRoots {
    static inline int (*activeSceneHandle)() = nullptr;
    static inline void (*registerRoot)(SceneObject& root) = nullptr;
    static inline void (*unregisterRoot)(SceneObject& root) = nullptr;
    static inline int (*rootIndexOf)(const SceneObject& root) = nullptr;
    static inline void (*setRootIndex)(SceneObject& root, int index) = nullptr;
    static inline void (*setSceneOfHierarchy)(SceneObject& object, int sceneHandle) = nullptr;

    static int ActiveSceneHandle() { return activeSceneHandle ? activeSceneHandle() : 0; }
    static void Register(SceneObject& root)
    {
        if (registerRoot) registerRoot(root);
    }
    static void Unregister(SceneObject& root)
    {
        if (unregisterRoot) unregisterRoot(root);
    }
    static int IndexOf(const SceneObject& root) { return rootIndexOf ? rootIndexOf(root) : 0; }
    static void SetIndex(SceneObject& root, int index)
    {
        if (setRootIndex) setRootIndex(root, index);
    }
    static void SetSceneOf(SceneObject& object, int sceneHandle)
    {
        if (setSceneOfHierarchy) setSceneOfHierarchy(object, sceneHandle);
    }
};

} // namespace engine
