#include "engine/data/TypeRegistry.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <typeindex>
#include <unordered_map>

#include "engine/core/Hash.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

namespace {
struct Tables {
    std::vector<std::unique_ptr<TypeInfo>> types; // registration order
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::string, TypeInfo*, StringViewHash, std::equal_to<>> byName;
    std::unordered_map<std::type_index, std::unique_ptr<EnumInfo>> enums;
    // State declared before its class was registered (another static initialiser ran first).
    std::unordered_map<std::type_index, std::vector<FieldInfo>> pendingState;
    // Set once every type is linked to its base; a registration clears it.
    std::atomic<bool> resolved{false};
    std::mutex resolveMutex;
};
Tables& T()
{
    static Tables t;
    return t;
}

// Adds `more` to the type's own fields; a name declared twice keeps its first declaration.
void AddOwnFields(TypeInfo& type, std::vector<FieldInfo>&& more)
{
    for (FieldInfo& f : more) {
        const bool taken = std::any_of(type.ownFields.begin(), type.ownFields.end(),
                                       [&](const FieldInfo& g) { return g.name == f.name; });
        if (taken) {
            Log::Error("type registry: ", type.name, " declares the field \"", f.name,
                       "\" twice; the second is ignored");
            continue;
        }
        f.owner = &type;
        type.ownFields.push_back(std::move(f));
    }
    // Authored fields first, so listings and copies read them in the order data files give them.
    std::stable_partition(type.ownFields.begin(), type.ownFields.end(), [](const FieldInfo& f) { return !f.state; });
}
} // namespace

// ---- TypeInfo --------------------------------------------------------------------------------

void TypeInfo::ResolveAll()
{
    Tables& t = T();
    if (t.resolved.load(std::memory_order_acquire)) return;
    std::lock_guard lock(t.resolveMutex);
    if (t.resolved.load(std::memory_order_relaxed)) return;
    for (const auto& type : t.types) {
        type->base_ = type->baseType ? TypeRegistry::Find(*type->baseType) : nullptr;
        if (type->baseType && !type->base_)
            Log::Error("type registry: ", type->name, " names a base class that is not registered; its fields and type "
                       "checks leave that base out");
        type->allFields_.clear();
        type->ancestors_.clear();
    }
    // A base is finished before the classes below it: walk up to the first finished one.
    for (const auto& type : t.types) {
        std::vector<const TypeInfo*> chain;
        for (const TypeInfo* c = type.get(); c && c->ancestors_.empty(); c = c->base_) chain.push_back(c);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            const TypeInfo* c = *it;
            if (c->base_) {
                c->allFields_ = c->base_->allFields_;
                c->ancestors_ = c->base_->ancestors_;
            }
            c->ancestors_.push_back(c);
            for (const FieldInfo& f : c->ownFields) c->allFields_.push_back(&f);
        }
    }
    t.resolved.store(true, std::memory_order_release);
}

const TypeInfo* TypeInfo::base() const
{
    ResolveAll();
    return base_;
}

std::span<const FieldInfo* const> TypeInfo::fields() const
{
    ResolveAll();
    return allFields_;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const
{
    // From the end, so a derived class's field hides a base field of the same name.
    const auto all = fields();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->name == fieldName) return *it;
    return nullptr;
}

std::string TypeInfo::AuthoredFieldList() const
{
    std::string names;
    for (const FieldInfo* f : fields())
        if (!f->state) names += (names.empty() ? "" : ", ") + f->name;
    return names;
}

bool TypeInfo::IsA(const TypeInfo& base) const
{
    if (&base == this) return true;
    ResolveAll();
    return std::find(ancestors_.begin(), ancestors_.end(), &base) != ancestors_.end();
}

bool TypeInfo::IsInstance(const Object* object) const
{
    return object && fromObject && fromObject(const_cast<Object*>(object)) != nullptr;
}

void* TypeInfo::FieldAddress(const FieldInfo& field, Object& object) const
{
    const TypeInfo* owner = field.owner ? field.owner : this;
    if (!owner->fromObject) return nullptr;
    void* self = owner->fromObject(&object);
    return self ? field.address(self) : nullptr;
}

void* TypeInfo::RecordFieldAddress(const FieldInfo& field, void* record) const
{
    // Up the declared chain to the class that declares the field, one base conversion a step.
    const TypeInfo* owner = field.owner ? field.owner : this;
    void* self = record;
    for (const TypeInfo* t = this; t; t = t->base()) {
        if (t == owner) return field.address(self);
        if (!t->toBase) break;
        self = t->toBase(self);
    }
    return nullptr;
}

// ---- EnumInfo --------------------------------------------------------------------------------

const std::string* EnumInfo::NameOf(int64_t value) const
{
    for (const auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

bool EnumInfo::ValueOf(std::string_view valueName, int64_t& out) const
{
    for (const auto& [n, v] : values)
        if (n == valueName) {
            out = v;
            return true;
        }
    return false;
}

std::string EnumInfo::ExpectedList() const
{
    std::string s;
    for (const auto& [n, v] : values) {
        if (!s.empty()) s += ", ";
        s += n;
    }
    return s;
}

// ---- TypeRegistry ----------------------------------------------------------------------------

const TypeInfo* TypeRegistry::Find(const std::type_info& type)
{
    auto it = T().byType.find(type);
    return it == T().byType.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::FindByName(std::string_view name)
{
    auto it = T().byName.find(name);
    return it == T().byName.end() ? nullptr : it->second;
}

void TypeRegistry::Register(const std::type_info& type, TypeInfo&& info) { detail::FinishRegistration(type, std::move(info)); }

std::vector<const TypeInfo*> TypeRegistry::All()
{
    std::vector<const TypeInfo*> out;
    for (const auto& t : T().types) out.push_back(t.get());
    return out;
}

void TypeRegistry::RegisterEnum(const std::type_info& type, EnumInfo info)
{
    T().enums[type] = std::make_unique<EnumInfo>(std::move(info));
}

const EnumInfo* TypeRegistry::FindEnum(const std::type_info& type)
{
    auto it = T().enums.find(type);
    return it == T().enums.end() ? nullptr : it->second.get();
}

std::vector<TypeRegistry::FieldDescription> TypeRegistry::DescribeFields(const TypeInfo& type)
{
    std::vector<FieldDescription> out;
    for (const FieldInfo* f : type.fields()) out.push_back({f->name, f->codec->typeName(), f->state});
    return out;
}

namespace detail {

void FinishRegistration(const std::type_info& type, TypeInfo&& info)
{
    Tables& t = T();
    if (t.byType.count(type)) return; // the same registration reached twice (inline or template use)
    if (t.byName.count(info.name)) {
        Log::Error("type registry: two classes registered as \"", info.name, "\"; the second is ignored");
        return;
    }
    auto p = std::make_unique<TypeInfo>();
    p->name = std::move(info.name);
    p->create = info.create;
    p->createAsset = info.createAsset;
    p->kind = info.kind;
    p->cppType = info.cppType;
    p->baseType = info.baseType;
    p->toBase = info.toBase;
    p->fromObject = info.fromObject;
    AddOwnFields(*p, std::move(info.ownFields));
    if (auto pending = t.pendingState.find(type); pending != t.pendingState.end()) {
        AddOwnFields(*p, std::move(pending->second));
        t.pendingState.erase(pending);
    }
    t.byName[p->name] = p.get();
    t.byType[type] = p.get();
    t.types.push_back(std::move(p));
    t.resolved.store(false, std::memory_order_release);
}

bool RegisterState(const std::type_info& type, void (*fields)(Registrar&))
{
    std::vector<FieldInfo> state;
    Registrar registrar(state, true);
    fields(registrar);
    Tables& t = T();
    if (auto it = t.byType.find(type); it != t.byType.end()) AddOwnFields(*it->second, std::move(state));
    else for (FieldInfo& f : state) t.pendingState[type].push_back(std::move(f));
    t.resolved.store(false, std::memory_order_release);
    return true;
}

bool RegisterEnum(const std::type_info& type, const char* name,
                  std::initializer_list<std::pair<const char*, int64_t>> values)
{
    EnumInfo info;
    info.name = name;
    for (const auto& [n, v] : values) info.values.emplace_back(n, v);
    TypeRegistry::RegisterEnum(type, std::move(info));
    return true;
}

} // namespace detail
} // namespace engine
