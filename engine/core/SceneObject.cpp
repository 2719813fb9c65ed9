#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneRoots.h"

namespace engine {

namespace detail {
const SceneObject* ParentObject(const SceneObject* o)
{
    const Transform* p = o->transform().parent();
    return p ? p->sceneObject() : nullptr;
}
size_t ChildCount(const SceneObject* o) { return o->transform().childCount(); }
const SceneObject* ChildObject(const SceneObject* o, size_t i) { return o->transform().GetChild(i)->sceneObject(); }
} // namespace detail

SceneObject::SceneObject(std::string n, int scene) : name(std::move(n)), sceneHandle_(scene)
{
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->object_ = this;
    t->awoken_ = true; // a Transform has no behaviour of its own to wake
    components_.push_back(std::move(t));
}

SceneObject::~SceneObject()
{
    // Children go first so that nothing below points at a freed parent.
    std::vector<Transform*> children = transform_->children_;
    transform_->children_.clear();
    for (Transform* c : children) {
        c->parent_ = nullptr;
        delete c->sceneObject();
    }
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

SceneObject* SceneObject::Create(std::string name)
{
    return CreateInScene(std::move(name), SceneRoots::ActiveSceneHandle());
}

SceneObject* SceneObject::CreateInScene(std::string name, int sceneHandle)
{
    auto* o = new SceneObject(std::move(name), sceneHandle);
    SceneRoots::Register(*o);
    return o;
}

SceneObject* SceneObject::CreateUnderConstruction(std::string name, int sceneHandle, Transform* parent)
{
    auto* o = new SceneObject(std::move(name), parent ? parent->sceneObject()->sceneHandle_ : sceneHandle);
    o->constructing_ = true;
    if (parent) {
        o->transform_->parent_ = parent;
        parent->children_.push_back(o->transform_);
        o->activeInHierarchy_ = parent->sceneObject()->activeInHierarchy_;
    } else {
        SceneRoots::Register(*o);
    }
    return o;
}

void SceneObject::FinishConstruction(SceneObject& root)
{
    struct Clear {
        static void Walk(SceneObject& o)
        {
            o.constructing_ = false;
            for (Transform* c : o.transform_->children_) Walk(*c->sceneObject());
        }
    };
    Clear::Walk(root);
    if (root.activeInHierarchy_) Lifecycle::ActivateHierarchy(root);
}

void SceneObject::SetActive(bool value)
{
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    const Transform* p = transform_->parent();
    const bool parentActive = !p || p->sceneObject()->activeInHierarchy_;
    const bool now = value && parentActive;
    if (now == activeInHierarchy_) return;
    transform_->PropagateActive(now);
    if (constructing_) return;
    if (now) Lifecycle::ActivateHierarchy(*this);
    else Lifecycle::DeactivateHierarchy(*this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component)
{
    if (!component) return nullptr;
    if (dynamic_cast<Transform*>(component.get())) {
        Log::Error("scene object \"", name, "\" already has its Transform");
        return nullptr;
    }
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    Component::StructureChanged();
    Lifecycle::ActivateComponent(*c);
    return c;
}

} // namespace engine
