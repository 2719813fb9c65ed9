#include "engine/data/TypeRegistry.h"

#include <algorithm>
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
};
Tables& T()
{
    static Tables t;
    return t;
}

bool SameFamily(const TypeInfo& a, const TypeInfo& b)
{
    return (a.kind == TypeKind::Record) == (b.kind == TypeKind::Record);
}
} // namespace

// ---- TypeInfo --------------------------------------------------------------------------------

void TypeInfo::Resolve() const
{
    std::call_once(resolved_, [this] {
        // Records have no RTTI to cast with, so base offsets are measured on one default value.
        void* prototype = kind == TypeKind::Record && newRecord ? newRecord() : nullptr;
        struct Ancestor {
            const TypeInfo* type;
            std::ptrdiff_t offset;
            int depth;
        };
        std::vector<Ancestor> found;
        for (const auto& candidate : T().types) {
            if (candidate.get() == this || !SameFamily(*candidate, *this)) continue;
            void* adjusted = nullptr;
            if (!candidate->catchPointer(throwPointer, prototype, &adjusted)) continue;
            const std::ptrdiff_t offset =
                prototype ? static_cast<char*>(adjusted) - static_cast<char*>(prototype) : 0;
            found.push_back({candidate.get(), offset, 0});
        }
        // An ancestor's depth is how many of the other ancestors it derives from.
        for (Ancestor& a : found)
            for (const Ancestor& b : found)
                if (a.type != b.type && b.type->catchPointer(a.type->throwPointer, nullptr, nullptr)) ++a.depth;
        std::stable_sort(found.begin(), found.end(), [](const Ancestor& a, const Ancestor& b) { return a.depth < b.depth; });
        if (prototype) deleteRecord(prototype);

        for (const Ancestor& a : found) {
            ancestors_.push_back(a.type);
            recordOffsets_.push_back({a.type, a.offset});
            for (const FieldInfo& f : a.type->ownFields) allFields_.push_back(&f);
        }
        ancestors_.push_back(this);
        recordOffsets_.push_back({this, 0});
        for (const FieldInfo& f : ownFields) allFields_.push_back(&f);
    });
}

std::span<const FieldInfo* const> TypeInfo::fields() const
{
    Resolve();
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

bool TypeInfo::IsA(const TypeInfo& base) const
{
    if (&base == this) return true;
    Resolve();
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
    Resolve();
    const TypeInfo* owner = field.owner ? field.owner : this;
    for (const auto& [type, offset] : recordOffsets_)
        if (type == owner) return field.address(static_cast<char*>(record) + offset);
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
    for (const FieldInfo* f : type.fields()) out.push_back({f->name, f->codec->typeName()});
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
    p->create = std::move(info.create);
    p->createAsset = std::move(info.createAsset);
    p->kind = info.kind;
    p->cppType = info.cppType;
    p->ownFields = std::move(info.ownFields);
    p->fromObject = info.fromObject;
    p->throwPointer = info.throwPointer;
    p->catchPointer = info.catchPointer;
    p->newRecord = info.newRecord;
    p->deleteRecord = info.deleteRecord;
    for (FieldInfo& f : p->ownFields) f.owner = p.get();
    t.byName[p->name] = p.get();
    t.byType[type] = p.get();
    t.types.push_back(std::move(p));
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
