#pragma once
// Base of every behaviour attached to a scene object. The engine calls the virtual hooks in
// the fixed order of the frame; `enabled` switches Update and friends off without destroying.

#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject* sceneObject() const { return object_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return live_; }

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Runs the routine at once up to its first wait. Refused (with a warning) while the
    // object is inactive, as the routine could never be resumed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // The registered type name ("PlaySpace"), or the C++ name when unregistered.
    std::string typeName() const;
    // Names come from the type registry, which sits above core and installs this lookup.
    static inline const std::string* (*registeredTypeName)(const std::type_info& type) = nullptr;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}

    // Lifecycle state, for the engine and for tests.
    bool hasAwoken() const { return awoken_; }
    bool hasStarted() const { return started_; }
    bool isDestroyRequested() const { return destroyRequested_; }

    // Changes whenever a component is added or removed anywhere or an object changes parent, so
    // a cache of what sits where can tell with one comparison that it must look again.
    static uint64_t structureVersion() { return structureVersion_; }

protected:
    static void StructureChanged() { ++structureVersion_; }

private:
    // Only ever grows, across engine restarts too: a reset could make a stale cache look fresh.
    static inline uint64_t structureVersion_ = 1;
    friend class SceneObject;
    friend class Lifecycle;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;     // OnEnable called and OnDisable not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false; // OnDestroy has run
    int32_t liveIndex_ = -1;
    std::vector<RoutineHandle> routines_;
};

} // namespace engine

#include "engine/core/SceneObject.h"

namespace engine {
template <class T> T* Component::GetComponent() const { return object_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInParent(bool includeInactive) const
{
    return object_->GetComponentInParent<T>(includeInactive);
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const
{
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T> std::vector<T*> Component::GetComponents() const { return object_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const
{
    return object_->GetComponentsInChildren<T>(includeInactive);
}
} // namespace engine
