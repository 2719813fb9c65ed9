#pragma once
// The registry of component, data-asset and record types and their fields. One registration
// beside each class (ENGINE_FIELDS) serves scene loading, walkthrough queries, live copies and
// the content validator.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace engine {

class Object;
class Component;
class DataAsset;
class FieldCodec;
struct ComponentType;
// Every registered class or record; the core already knows it as ComponentType.
using TypeInfo = ComponentType;

enum class TypeKind : uint8_t { Component, Asset, Record };

// One registered field: its name, the codec picked from its C++ type, and how to reach it
// from a pointer to the class that declares it.
struct FieldInfo {
    std::string name;
    const FieldCodec* codec = nullptr;
    void* (*address)(void* declaringSelf) = nullptr;
    const TypeInfo* owner = nullptr; // the class that declares the field
};

// A registered class or record: components, data assets and plain records alike.
struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;     // components; none when abstract
    std::function<std::unique_ptr<DataAsset>()> createAsset; // data assets; none when abstract
    TypeKind kind = TypeKind::Component;
    const std::type_info* cppType = nullptr;
    std::vector<FieldInfo> ownFields;

    // Objects: the object seen as this class (dynamic_cast), or null when it is not one.
    void* (*fromObject)(Object* object) = nullptr;
    // Base classes are found without building an instance: a pointer of this type is thrown
    // and each candidate base tries to catch it (the runtime matches through the RTTI).
    void (*throwPointer)(void* self) = nullptr;
    bool (*catchPointer)(void (*thrower)(void*), void* self, void** adjusted) = nullptr;
    void* (*newRecord)() = nullptr; // records: a default value, to measure base offsets
    void (*deleteRecord)(void*) = nullptr;

    bool isAbstract() const { return kind == TypeKind::Record ? false : !(create || createAsset); }
    // Own and inherited fields, base classes first.
    std::span<const FieldInfo* const> fields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    // True when this type is `base` or derives from it (registered types only).
    bool IsA(const TypeInfo& base) const;
    // True when `object` is of this type or derives from it.
    bool IsInstance(const Object* object) const;
    // The field's storage inside `object` (an Object of this type or a derived one).
    void* FieldAddress(const FieldInfo& field, Object& object) const;
    // The field's storage inside a record value of exactly this type.
    void* RecordFieldAddress(const FieldInfo& field, void* record) const;

private:
    friend class TypeRegistry;
    void Resolve() const;
    mutable std::once_flag resolved_;
    mutable std::vector<const FieldInfo*> allFields_;
    mutable std::vector<const TypeInfo*> ancestors_; // this type included
    mutable std::vector<std::pair<const TypeInfo*, std::ptrdiff_t>> recordOffsets_;
};

// An enumeration read and written by name; values keep their numbers.
struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int64_t>> values;

    const std::string* NameOf(int64_t value) const;
    bool ValueOf(std::string_view valueName, int64_t& out) const;
    bool IsDeclared(int64_t value) const { return NameOf(value) != nullptr; }
    std::string ExpectedList() const; // "A, B, C" for error messages
};

class TypeRegistry {
public:
    static const TypeInfo* Find(const std::type_info& type);
    static const TypeInfo* FindByName(std::string_view name);
    // Registration happens in static initialisers; later registrations must come before
    // any loader thread runs.
    static void Register(const std::type_info& type, TypeInfo&& info);
    static std::vector<const TypeInfo*> All();

    static void RegisterEnum(const std::type_info& type, EnumInfo info);
    static const EnumInfo* FindEnum(const std::type_info& type);

    // For tools: each field of a type as (name, type name), base fields first.
    struct FieldDescription {
        std::string name;
        std::string typeName;
    };
    static std::vector<FieldDescription> DescribeFields(const TypeInfo& type);
};

} // namespace engine

#include "engine/data/FieldCodec.h"

// ---- Registration macros -------------------------------------------------------------------

#define ENGINE_DATA_PARENS ()
#define ENGINE_DATA_EXPAND(...) ENGINE_DATA_EXPAND3(ENGINE_DATA_EXPAND3(ENGINE_DATA_EXPAND3(ENGINE_DATA_EXPAND3(__VA_ARGS__))))
#define ENGINE_DATA_EXPAND3(...) ENGINE_DATA_EXPAND2(ENGINE_DATA_EXPAND2(ENGINE_DATA_EXPAND2(ENGINE_DATA_EXPAND2(__VA_ARGS__))))
#define ENGINE_DATA_EXPAND2(...) ENGINE_DATA_EXPAND1(ENGINE_DATA_EXPAND1(ENGINE_DATA_EXPAND1(ENGINE_DATA_EXPAND1(__VA_ARGS__))))
#define ENGINE_DATA_EXPAND1(...) __VA_ARGS__
#define ENGINE_DATA_FOR_EACH(macro, ctx, ...) __VA_OPT__(ENGINE_DATA_EXPAND(ENGINE_DATA_FOR_EACH_STEP(macro, ctx, __VA_ARGS__)))
#define ENGINE_DATA_FOR_EACH_STEP(macro, ctx, first, ...) \
    macro(ctx, first) __VA_OPT__(ENGINE_DATA_FOR_EACH_AGAIN ENGINE_DATA_PARENS(macro, ctx, __VA_ARGS__))
#define ENGINE_DATA_FOR_EACH_AGAIN() ENGINE_DATA_FOR_EACH_STEP
#define ENGINE_DATA_CONCAT2(a, b) a##b
#define ENGINE_DATA_CONCAT(a, b) ENGINE_DATA_CONCAT2(a, b)

#define ENGINE_DATA_FIELD(Type, field)                                                                      \
    registrar.Field(#field,                                                                                 \
                    ::engine::CodecFor<std::remove_cvref_t<decltype(std::declval<Type&>().field)>>(),      \
                    [](void* self) -> void* { return static_cast<void*>(&static_cast<Type*>(self)->field); });

#define ENGINE_DATA_ENUM_VALUE(Type, value) {#value, static_cast<int64_t>(Type::value)},

// Registers a component or data-asset class and its fields, by name, beside the class:
// ENGINE_FIELDS(PlaySpace, nextPlaySpace, linkMode). Base-class fields come along by themselves.
#define ENGINE_FIELDS(Type, ...)                                                                            \
    static const bool ENGINE_DATA_CONCAT(engineFieldsRegistered_, __LINE__) =                              \
        ::engine::detail::RegisterType<Type>(#Type, [](::engine::detail::Registrar& registrar) {           \
            (void)registrar;                                                                                \
            ENGINE_DATA_FOR_EACH(ENGINE_DATA_FIELD, Type, __VA_ARGS__)                                      \
        });

// A plain struct used as a list element or nested value: ENGINE_RECORD(DialogueLine, text, duration).
#define ENGINE_RECORD(Type, ...) ENGINE_FIELDS(Type, __VA_ARGS__)

// An enumeration read by value name: ENGINE_ENUM(PlaySpace::LINK_MODE, ONE_SIDE_TO_NEXT, BOTH_SIDES_TO_NEXT).
#define ENGINE_ENUM(Type, ...)                                                                              \
    static const bool ENGINE_DATA_CONCAT(engineEnumRegistered_, __LINE__) =                                \
        ::engine::detail::RegisterEnum(typeid(Type), #Type,                                                 \
                                       {ENGINE_DATA_FOR_EACH(ENGINE_DATA_ENUM_VALUE, Type, __VA_ARGS__)});

namespace engine::detail {

class Registrar {
public:
    explicit Registrar(TypeInfo& info) : info_(info) {}
    void Field(const char* name, const FieldCodec* codec, void* (*address)(void*))
    {
        info_.ownFields.push_back(FieldInfo{name, codec, address, nullptr});
    }

private:
    TypeInfo& info_;
};

bool RegisterEnum(const std::type_info& type, const char* name,
                  std::initializer_list<std::pair<const char*, int64_t>> values);
void FinishRegistration(const std::type_info& type, TypeInfo&& info);

// `addable` false: a component the loader must not add by itself (the Transform).
template <class T>
bool RegisterType(const char* name, void (*fields)(Registrar&), bool addable = true)
{
    static_assert(!std::is_pointer_v<T>, "register the class, not a pointer to it");
    TypeInfo info;
    info.name = name;
    info.cppType = &typeid(T);
    info.throwPointer = [](void* self) { throw static_cast<T*>(self); };
    info.catchPointer = [](void (*thrower)(void*), void* self, void** adjusted) {
        try {
            thrower(self);
        } catch (T* p) {
            if (adjusted) *adjusted = static_cast<void*>(p);
            return true;
        } catch (...) {
        }
        return false;
    };
    if constexpr (std::is_base_of_v<Component, T>) {
        info.kind = TypeKind::Component;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            if (addable) info.create = [] { return std::unique_ptr<Component>(new T()); };
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    } else if constexpr (std::is_base_of_v<DataAsset, T>) {
        info.kind = TypeKind::Asset;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createAsset = [] { return std::unique_ptr<DataAsset>(new T()); };
        info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    } else {
        static_assert(!std::is_base_of_v<Object, T>, "only components, data assets and plain records have fields");
        static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                      "a record must be default-constructible and copyable");
        info.kind = TypeKind::Record;
        info.newRecord = []() -> void* { return new T(); };
        info.deleteRecord = [](void* p) { delete static_cast<T*>(p); };
    }
    Registrar registrar(info);
    fields(registrar);
    FinishRegistration(typeid(T), std::move(info));
    return true;
}

} // namespace engine::detail
