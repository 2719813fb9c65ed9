#pragma once
// A placed object: a name, tag, layer, active flag, a Transform and a list of components.
// Objects are created through SceneObject::Create, Instantiate or scene loading and are
// freed only by the deferred destruction at the end of a frame.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class Component;
class Transform;

class SceneObject : public Object {
public:
    // A new active root object in the active scene (or in the given scene handle).
    static SceneObject* Create(std::string name = "SceneObject");
    static SceneObject* CreateInScene(std::string name, int sceneHandle);

    ~SceneObject() override;

    // For loaders: builds a hierarchy whose lifecycle waits until FinishConstruction, so
    // every field and reference is in place before the first Awake.
    static SceneObject* CreateUnderConstruction(std::string name, int sceneHandle, Transform* parent);
    static void FinishConstruction(SceneObject& root);

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    Transform& transform() const { return *transform_; }
    int sceneHandle() const { return sceneHandle_; }
    bool CompareTag(std::string_view t) const { return tag == t; }
    bool isDestroyRequested() const { return destroyRequested_; }

    template <class T> T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> component);

    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    template <class T> void GetComponents(std::vector<T*>& out) const;
    // Self first, then up the parents; inactive objects are skipped unless asked for.
    template <class T> T* GetComponentInParent(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
    // Self first, then children in pre-order; inactive objects are skipped unless asked for.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    size_t componentCount() const { return components_.size(); }
    Component* componentAt(size_t i) const { return components_[i].get(); }

private:
    friend class Lifecycle;
    friend class Transform;
    friend class SceneManager;
    SceneObject(std::string name, int sceneHandle);
    template <class T, class F> void VisitChildren(bool includeInactive, F&& f) const;

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int sceneHandle_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool constructing_ = false; // being built by a loader: lifecycle waits until it is complete
};

} // namespace engine

#include "engine/core/Transform.h"

namespace engine {

// Out-of-line hierarchy accessors, so these templates compile even while Transform is
// still incomplete (the core headers include one another).
namespace detail {
const SceneObject* ParentObject(const SceneObject* o);
size_t ChildCount(const SceneObject* o);
const SceneObject* ChildObject(const SceneObject* o, size_t i);
} // namespace detail

template <class T> T* SceneObject::AddComponent()
{
    return static_cast<T*>(AddComponent(std::unique_ptr<Component>(new T())));
}

template <class T> T* SceneObject::GetComponent() const
{
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> void SceneObject::GetComponents(std::vector<T*>& out) const
{
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
}

template <class T> std::vector<T*> SceneObject::GetComponents() const
{
    std::vector<T*> out;
    GetComponents(out);
    return out;
}

template <class T> T* SceneObject::GetComponentInParent(bool includeInactive) const
{
    for (const SceneObject* o = this; o; o = detail::ParentObject(o)) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        if (T* found = o->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponentsInParent(bool includeInactive) const
{
    std::vector<T*> out;
    for (const SceneObject* o = this; o; o = detail::ParentObject(o)) {
        if (!includeInactive && !o->activeInHierarchy()) continue;
        o->GetComponents(out);
    }
    return out;
}

template <class T, class F> void SceneObject::VisitChildren(bool includeInactive, F&& f) const
{
    if (!includeInactive && !activeInHierarchy_) return;
    if (!f(this)) return;
    const size_t n = detail::ChildCount(this);
    for (size_t i = 0; i < n; ++i) detail::ChildObject(this, i)->template VisitChildren<T>(includeInactive, f);
}

template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    T* found = nullptr;
    VisitChildren<T>(includeInactive, [&](const SceneObject* o) {
        if (!found) found = o->GetComponent<T>();
        return found == nullptr;
    });
    return found;
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const
{
    std::vector<T*> out;
    VisitChildren<T>(includeInactive, [&](const SceneObject* o) {
        o->GetComponents(out);
        return true;
    });
    return out;
}

} // namespace engine
