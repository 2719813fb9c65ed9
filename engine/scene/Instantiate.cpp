#include "engine/scene/Instantiate.h"

#include <unordered_map>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/ObjectTemplate.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

SceneObject* BuildPlan(const std::shared_ptr<const PreparedScene>& plan, Transform* parent, const Vector3* position,
                       const Quaternion* rotation)
{
    if (!plan || plan->objects.empty()) {
        Log::Error("Instantiate: the template has no objects");
        return nullptr;
    }
    const int scene = parent ? parent->sceneObject()->sceneHandle() : SceneManager::GetActiveScene().handle;
    SceneLoader::BuildOptions options;
    options.parent = parent;
    options.position = position;
    options.rotation = rotation;
    // The plan is shared: hold it, in case Awake clears the asset caches.
    const std::shared_ptr<const PreparedScene> keep = plan;
    const std::vector<SceneObject*> roots = SceneLoader::BuildRoots(*keep, scene, options);
    return roots.empty() ? nullptr : roots.front();
}

// References into the hierarchy being copied become plan indices; the rest keep their target.
class CopyContext final : public WriteContext {
public:
    CopyContext() : WriteContext(Mode::Canonical) {}
    void WriteRef(const Object* target, nlohmann::json& out) override
    {
        if (auto it = inside.find(target); it != inside.end()) {
            out = nlohmann::json::array({it->second.first, it->second.second});
            return;
        }
        WriteContext::WriteRef(target, out);
    }
    std::unordered_map<const Object*, std::pair<int32_t, int32_t>> inside;
};

void CollectPreOrder(SceneObject* o, std::vector<SceneObject*>& out)
{
    out.push_back(o);
    const Transform& t = o->transform();
    for (size_t i = 0; i < t.childCount(); ++i) CollectPreOrder(t.GetChild(i)->sceneObject(), out);
}

SceneObject* CopyLive(SceneObject* original, Transform* parent, const Vector3* position, const Quaternion* rotation)
{
    if (!original) {
        Log::Error("Instantiate: the original is none");
        return nullptr;
    }
    std::vector<SceneObject*> objects;
    CollectPreOrder(original, objects);

    auto plan = std::make_shared<PreparedScene>();
    plan->name = original->name;
    CopyContext ctx;
    std::unordered_map<const SceneObject*, int32_t> indexOf;
    std::vector<const Component*> copied; // aligned with plan->components
    for (size_t i = 0; i < objects.size(); ++i) {
        SceneObject* o = objects[i];
        const int32_t index = static_cast<int32_t>(i);
        indexOf[o] = index;
        PlanObject po;
        po.name = i == 0 ? o->name + "(Clone)" : o->name;
        po.tag = o->tag;
        po.layer = o->layer;
        po.active = o->activeSelf();
        const Transform& t = o->transform();
        po.parent = i == 0 ? -1 : indexOf.at(t.parent()->sceneObject());
        const bool worldPlacement = i == 0 && !parent;
        po.position = worldPlacement ? t.position() : t.localPosition();
        po.rotation = worldPlacement ? t.rotation() : t.localRotation();
        po.scale = worldPlacement ? t.lossyScale() : t.localScale();
        po.firstComponent = static_cast<uint32_t>(plan->components.size());
        ctx.inside[o] = {index, -1};
        ctx.inside[&o->transform()] = {index, 0};
        int32_t slot = 1;
        for (size_t k = 0; k < o->componentCount(); ++k) {
            const Component* c = o->componentAt(k);
            if (c == &o->transform()) continue;
            const TypeInfo* type = TypeRegistry::Find(typeid(*c));
            if (!type || !type->create) {
                Log::Warning("Instantiate: \"", o->name, "\" has a component of unregistered type ", typeid(*c).name(),
                             "; it is not copied");
                continue;
            }
            PlanComponent pc;
            pc.type = type;
            pc.enabled = c->enabled();
            plan->components.push_back(std::move(pc));
            copied.push_back(c);
            ctx.inside[c] = {index, slot++};
        }
        po.componentCount = static_cast<uint32_t>(plan->components.size()) - po.firstComponent;
        plan->objects.push_back(std::move(po));
    }
    // Fields are read once every copied target has its index.
    for (size_t i = 0; i < copied.size(); ++i) {
        PlanComponent& pc = plan->components[i];
        auto fields = std::make_shared<std::vector<PlanField>>();
        Object& source = const_cast<Component&>(*copied[i]);
        for (const FieldInfo* f : pc.type->fields()) {
            void* addr = pc.type->FieldAddress(*f, source);
            if (!addr) continue;
            PlanField pf{f, nlohmann::json()};
            f->codec->Write(addr, pf.value, ctx);
            fields->push_back(std::move(pf));
        }
        pc.fields = std::move(fields);
    }
    return BuildPlan(plan, parent, position, rotation);
}

} // namespace

SceneObject* Instantiate(const ObjectTemplate& original, Transform* parent)
{
    return BuildPlan(original.plan(), parent, nullptr, nullptr);
}

SceneObject* Instantiate(const Ref<ObjectTemplate>& original, Transform* parent)
{
    if (!original) {
        Log::Error("Instantiate: the template is none");
        return nullptr;
    }
    return Instantiate(*original, parent);
}

SceneObject* Instantiate(const ObjectTemplate& original, Vector3 position, Quaternion rotation, Transform* parent)
{
    return BuildPlan(original.plan(), parent, &position, &rotation);
}

SceneObject* Instantiate(const Ref<ObjectTemplate>& original, Vector3 position, Quaternion rotation, Transform* parent)
{
    if (!original) {
        Log::Error("Instantiate: the template is none");
        return nullptr;
    }
    return Instantiate(*original, position, rotation, parent);
}

SceneObject* Instantiate(SceneObject* original, Transform* parent) { return CopyLive(original, parent, nullptr, nullptr); }

SceneObject* Instantiate(SceneObject* original, Vector3 position, Quaternion rotation, Transform* parent)
{
    return CopyLive(original, parent, &position, &rotation);
}

} // namespace engine
