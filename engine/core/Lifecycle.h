#pragma once
// Drives the component lifecycle: awakening and enabling on activation, the Start queue,
// the per-frame Update lists and the deferred destruction at the end of the frame.

#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Component;
class SceneObject;

class Lifecycle {
public:
    // Awake (once) and OnEnable for every component of the hierarchy that is now active,
    // parents before children. Called when an object becomes active in the hierarchy.
    static void ActivateHierarchy(SceneObject& root);
    // OnDisable for every live component of a hierarchy that became inactive, children
    // first; their routines stop.
    static void DeactivateHierarchy(SceneObject& root);
    // A single component added at run time or re-enabled.
    static void ActivateComponent(Component& c);
    static void DeactivateComponent(Component& c, bool stopRoutines);

    // Frame phases.
    static void RunStarts();
    static void RunFixedUpdates();
    static void RunUpdates();
    static void RunLateUpdates();
    static void RunApplicationPause(bool paused);

    // Deferred destruction.
    static void RequestDestroy(Object* target, float delaySeconds);
    static void ProcessDestroys();
    // Destroys at once (scene unload, shutdown): OnDisable then OnDestroy, children first.
    static void DestroyNow(SceneObject& root);
    static void DestroyComponentNow(Component& c);

    static size_t liveCount();
    static void Reset(); // drops every list; objects must already be gone

private:
    static void Compact();
};

// Deferred to the end of the frame (or until the delay has passed, then the end of that frame).
// Destroying something already marked does nothing.
void Destroy(Object* target, float delaySeconds = 0.0f);
template <class T> void Destroy(const Ref<T>& target, float delaySeconds = 0.0f)
{
    Destroy(static_cast<Object*>(target.get()), delaySeconds);
}

} // namespace engine
