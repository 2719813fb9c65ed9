

#include "engine/core/Component.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SceneRoots.h"
#include "engine/core/Time.h"
#include <algorithm>
#include <typeinfo>

namespace engine {

namespace {
struct Lists {
    std::vector<Component*> live;      // enabled components of active objects, in enable order
    std::vector<Ref<Component>> starts; // waiting for their first Start
    size_t holes = 0;
    std::vector<Ref<Object>> destroyQueue;
    struct Timed {
        Ref<Object> target;
        float when;
    };
    std::vector<Timed> timed;
    int iterating = 0; // compaction waits while an update list is walked
};

Lists& L()
{
    static Lists lists;
    return lists;
}

void CollectPreOrder(SceneObject& root, std::vector<Ref<SceneObject>>& out)
{
    out.push_back(Ref<SceneObject>(&root));
    Transform& t = root.transform();
    for (size_t i = 0; i < t.childCount(); ++i) CollectPreOrder(*t.GetChild(i)->sceneObject(), out);
}

void CollectPostOrder(SceneObject& root, std::vector<SceneObject*>& out)
{
    Transform& t = root.transform();
    for (size_t i = 0; i < t.childCount(); ++i) CollectPostOrder(*t.GetChild(i)->sceneObject(), out);
    out.push_back(&root);
}

template <class F>
void ForEachLive(F&& call)
{
    Lists& l = L();
    ++l.iterating;
    const size_t n = l.live.size(); // components enabled during the walk wait for the next frame
    for (size_t i = 0; i < n; ++i) {
        Component* c = l.live[i];
        if (c && c->hasStarted() && c->enabled()) call(*c);
    }
    --l.iterating;
}
} // namespace

void Lifecycle::ActivateComponent(Component& c)
{
    SceneObject* o = c.object_;
    if (!o || o->constructing_ || !o->activeInHierarchy() || c.destroyed_) return;
    const Ref<Component> self(&c);
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
        if (!self || !o->activeInHierarchy()) return; // Awake may deactivate its own object
    }
    if (c.enabled_ && !c.live_) {
        Lists& l = L();
        c.live_ = true;
        c.liveIndex_ = static_cast<int32_t>(l.live.size());
        l.live.push_back(&c);
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            l.starts.push_back(self);
        }
        c.OnEnable();
    }
}

void Lifecycle::DeactivateComponent(Component& c, bool stopRoutines)
{
    if (c.live_) {
        Lists& l = L();
        c.live_ = false;
        if (c.liveIndex_ >= 0 && size_t(c.liveIndex_) < l.live.size() && l.live[c.liveIndex_] == &c) {
            l.live[c.liveIndex_] = nullptr;
            ++l.holes;
        }
        c.liveIndex_ = -1;
        c.OnDisable();
    }
    if (stopRoutines) c.StopAllRoutines();
}

void Lifecycle::ActivateHierarchy(SceneObject& root)
{
    std::vector<Ref<SceneObject>> objects;
    CollectPreOrder(root, objects);
    for (const Ref<SceneObject>& ref : objects) {
        SceneObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        // Index loop: Awake and OnEnable may add components to their own object.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            ActivateComponent(*o->components_[i]);
            if (!ref || !o->activeInHierarchy()) break;
        }
    }
}

void Lifecycle::DeactivateHierarchy(SceneObject& root)
{
    std::vector<SceneObject*> objects;
    CollectPostOrder(root, objects);
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (const Ref<SceneObject>& ref : refs) {
        SceneObject* o = ref.get();
        if (!o || o->activeInHierarchy()) continue;
        for (size_t i = o->components_.size(); i-- > 0;) {
            if (i >= o->components_.size()) continue;
            DeactivateComponent(*o->components_[i], true);
        }
    }
}

void Lifecycle::RunStarts()
{
    Lists& l = L();
    // Start may create objects whose components must start this same frame, before Update.
    while (!l.starts.empty()) {
        std::vector<Ref<Component>> batch;
        batch.swap(l.starts);
        for (const Ref<Component>& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->live_) continue; // a disabled component starts when re-enabled
            c->started_ = true;
            c->Start();
        }
    }
}

void Lifecycle::RunFixedUpdates() { ForEachLive([](Component& c) { c.FixedUpdate(); }); }
void Lifecycle::RunUpdates() { ForEachLive([](Component& c) { c.Update(); }); }
void Lifecycle::RunLateUpdates()
{
    ForEachLive([](Component& c) { c.LateUpdate(); });
    Compact();
}
void Lifecycle::RunApplicationPause(bool paused)
{
    Lists& l = L();
    ++l.iterating;
    const size_t n = l.live.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = l.live[i]) c->OnApplicationPause(paused);
    --l.iterating;
}

void Lifecycle::Compact()
{
    Lists& l = L();
    if (l.iterating || l.holes == 0 || l.holes * 4 < l.live.size()) return;
    size_t w = 0;
    for (size_t r = 0; r < l.live.size(); ++r) {
        if (Component* c = l.live[r]) {
            c->liveIndex_ = static_cast<int32_t>(w);
            l.live[w++] = c;
        }
    }
    l.live.resize(w);
    l.holes = 0;
}

size_t Lifecycle::liveCount() { return L().live.size() - L().holes; }

void Lifecycle::RequestDestroy(Object* target, float delaySeconds)
{
    if (!target) return;
    Lists& l = L();
    if (delaySeconds > 0.0f) {
        l.timed.push_back({Ref<Object>(target), Time::time + delaySeconds});
        return;
    }
    if (auto* o = dynamic_cast<SceneObject*>(target)) {
        if (o->destroyRequested_) return;
        o->destroyRequested_ = true;
    } else if (auto* c = dynamic_cast<Component*>(target)) {
        if (dynamic_cast<Transform*>(c)) {
            Log::Error("a Transform cannot be destroyed on its own; destroy its scene object \"", c->name(), "\"");
            return;
        }
        if (c->destroyRequested_) return;
        c->destroyRequested_ = true;
    } else {
        // Data assets live for the whole run, and textures go when their owner lets them go: a
        // call that cannot do what it says is said once, not ignored.
        Log::Warning("Destroy: only scene objects and components are destroyed this way; a ", typeid(*target).name(),
                     " is released by its owner");
        return;
    }
    l.destroyQueue.push_back(Ref<Object>(target));
}

void Lifecycle::ProcessDestroys()
{
    Lists& l = L();
    if (!l.timed.empty()) {
        std::vector<Lists::Timed> due;
        std::erase_if(l.timed, [&](const Lists::Timed& t) {
            if (!t.target) return true;
            if (t.when > Time::time) return false;
            due.push_back(t);
            return true;
        });
        for (auto& t : due) RequestDestroy(t.target.get(), 0.0f);
    }
    // OnDestroy may destroy more; keep going until the queue is dry.
    while (!l.destroyQueue.empty()) {
        std::vector<Ref<Object>> batch;
        batch.swap(l.destroyQueue);
        for (const Ref<Object>& ref : batch) {
            Object* target = ref.get();
            if (!target) continue;
            if (auto* o = dynamic_cast<SceneObject*>(target)) DestroyNow(*o);
            else if (auto* c = dynamic_cast<Component*>(target)) DestroyComponentNow(*c);
        }
    }
}

void Lifecycle::DestroyComponentNow(Component& c)
{
    const Ref<Component> ref(&c);
    DeactivateComponent(c, true);
    if (!ref) return;
    if (c.awoken_ && !c.destroyed_) {
        c.destroyed_ = true;
        c.OnDestroy();
    }
    if (!ref) return;
    c.StopAllRoutines();
    SceneObject* o = c.object_;
    auto& list = o->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
    if (it != list.end()) list.erase(it); // frees the component
}

void Lifecycle::DestroyNow(SceneObject& root)
{
    std::vector<SceneObject*> objects;
    CollectPostOrder(root, objects);
    std::vector<Ref<SceneObject>> refs(objects.begin(), objects.end());
    for (const auto& r : refs) r->destroyRequested_ = true;
    for (const auto& r : refs) {
        if (SceneObject* o = r.get())
            for (size_t i = o->components_.size(); i-- > 0;)
                if (i < o->components_.size()) DeactivateComponent(*o->components_[i], true);
    }
    for (const auto& r : refs) {
        SceneObject* o = r.get();
        if (!o) continue;
        for (size_t i = o->components_.size(); i-- > 0;) {
            if (i >= o->components_.size()) continue;
            Component& c = *o->components_[i];
            if (c.awoken_ && !c.destroyed_) {
                c.destroyed_ = true;
                c.OnDestroy();
            }
        }
    }
    if (!refs.back()) return;
    SceneObject* top = refs.back().get();
    Transform& t = top->transform();
    if (Transform* p = t.parent_) {
        std::erase(p->children_, &t);
        t.parent_ = nullptr;
    } else {
        SceneRoots::Unregister(*top);
    }
    delete top; // deletes the children with it
}

void Lifecycle::Reset()
{
    Lists& l = L();
    l.live.clear();
    l.starts.clear();
    l.holes = 0;
    l.destroyQueue.clear();
    l.timed.clear();
}

void Destroy(Object* target, float delaySeconds) { Lifecycle::RequestDestroy(target, delaySeconds); }

} // namespace engine
