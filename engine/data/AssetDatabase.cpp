#include "engine/data/AssetDatabase.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Content.h"
#include "engine/data/ContentCache.h"
#include "engine/data/FieldCodec.h"
#include "engine/data/PreparedScene.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

std::string FileStem(const std::string& path)
{
    size_t slash = path.rfind('/');
    std::string s = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = s.rfind('.');
    return dot == std::string::npos || dot == 0 ? s : s.substr(0, dot);
}

// `fresh` is set when this call read the file and its failure has not been logged yet.
std::shared_ptr<const PreparedAsset> PrepareAssetImpl(const std::string& path, std::string& reason, bool& fresh)
{
    std::lock_guard lock(ContentCache::Mutex());
    auto& cache = ContentCache::Assets();
    fresh = false;
    if (auto it = cache.find(path); it != cache.end()) {
        reason = it->second.reason;
        return it->second.prepared; // while in progress its type is already known, which a ref check needs
    }
    fresh = true;
    auto fail = [&](std::string why) -> std::shared_ptr<const PreparedAsset> {
        auto& entry = cache[path];
        entry.reason = why;
        reason = std::move(why);
        return nullptr;
    };

    std::string text;
    Json doc;
    if (!Content::ReadText(path, text, &reason)) return fail(reason);
    if (!ParseJsonText(text, doc, reason)) return fail(reason);
    if (!doc.is_object()) return fail("an asset file holds one object, not " + DescribeJson(doc));
    PrepareContext ctx;
    ctx.file = path;
    ctx.where = "asset";
    ctx.ResetField("type");
    auto typeIt = doc.find("type");
    if (typeIt == doc.end() || !typeIt->is_string()) {
        ctx.Error("expected the asset's type name");
        fresh = false;
        return fail("it has no \"type\"");
    }
    const TypeInfo* type = TypeRegistry::FindByName(typeIt->get_ref<const std::string&>());
    if (!type || type->kind != TypeKind::Asset || !type->createAsset) {
        ctx.Error("unknown asset type \"" + typeIt->get<std::string>() + "\"");
        fresh = false;
        return fail("its type is unknown");
    }

    auto prepared = std::make_shared<PreparedAsset>();
    prepared->path = path;
    prepared->name = FileStem(path);
    prepared->type = type;
    cache[path].prepared = prepared;
    cache[path].inProgress = true;

    ctx.where = "asset " + type->name;
    for (const auto& [key, value] : doc.items()) {
        if (key == "type") continue;
        ctx.ResetField(key);
        const FieldInfo* f = ctx.AuthoredField(*type, key);
        if (!f) continue;
        Json canon;
        if (!f->codec->Prepare(value, canon, ctx)) continue;
        if (key == "name") prepared->name = canon.get<std::string>();
        else prepared->fields.emplace_back(f, std::move(canon));
    }
    cache[path].inProgress = false;
    // Templates named by the asset are checked now that the asset is complete.
    for (const std::string& t : ctx.deferredTemplates) SceneLoader::PrepareTemplate(t);
    return prepared;
}

} // namespace

std::shared_ptr<const PreparedAsset> AssetDatabase::PrepareAsset(std::string_view path, std::string* reason)
{
    std::string norm, why;
    if (!Content::Normalise(path, norm, why)) {
        if (reason) *reason = why;
        return nullptr;
    }
    bool fresh = false;
    auto p = PrepareAssetImpl(norm, why, fresh);
    if (reason) *reason = why;
    return p;
}

Ref<DataAsset> AssetDatabase::LoadAsset(std::string_view path, const std::type_info& expected)
{
    std::string norm, reason;
    if (!Content::Normalise(path, norm, reason)) {
        Log::Error(path, ": ", reason);
        return nullptr;
    }
    std::lock_guard lock(ContentCache::Mutex());
    auto& objects = ContentCache::AssetObjects();
    DataAsset* asset = nullptr;
    if (auto it = objects.find(norm); it != objects.end()) {
        asset = it->second.get();
    } else {
        bool fresh = false;
        const auto prepared = PrepareAssetImpl(norm, reason, fresh);
        if (!prepared) {
            if (fresh) Log::Error(norm, ": ", reason);
            return nullptr;
        }
        std::unique_ptr<DataAsset> made = prepared->type->createAsset();
        asset = made.get();
        asset->name = prepared->name;
        asset->path = norm;
        // In the cache before its fields are set, so assets that name each other meet the same object.
        objects.emplace(norm, std::move(made));
        ApplyContext ctx;
        for (const auto& [field, value] : prepared->fields)
            if (void* addr = prepared->type->FieldAddress(*field, *asset)) field->codec->Apply(value, addr, ctx);
    }
    const TypeInfo* want = TypeRegistry::Find(expected);
    const TypeInfo* have = TypeRegistry::Find(typeid(*asset));
    if (want && have && !have->IsA(*want)) {
        Log::Error(norm, ": the asset is a ", have->name, ", not a ", want->name);
        return nullptr;
    }
    return Ref<DataAsset>(asset);
}

Ref<ObjectTemplate> AssetDatabase::LoadTemplate(std::string_view path)
{
    std::string norm, reason;
    if (!Content::Normalise(path, norm, reason)) {
        Log::Error(path, ": ", reason);
        return nullptr;
    }
    std::lock_guard lock(ContentCache::Mutex());
    auto& objects = ContentCache::TemplateObjects();
    if (auto it = objects.find(norm); it != objects.end()) return Ref<ObjectTemplate>(it->second.get());
    auto plan = SceneLoader::PrepareTemplate(norm);
    if (!plan) return nullptr;
    auto made = std::make_unique<ObjectTemplate>(plan);
    made->name = plan->name;
    made->path = norm;
    Ref<ObjectTemplate> ref(made.get());
    objects.emplace(norm, std::move(made));
    return ref;
}

void AssetDatabase::Clear() { ContentCache::Clear(); }
ENGINE_PROCESS_STATE("AssetDatabase", Caches, &AssetDatabase::Clear)

} // namespace engine
