#pragma once
// The registry of component, data-asset and record types and their fields. One registration
// beside each class (ENGINE_FIELDS, with ENGINE_STATE for what the class sets itself) serves
// scene loading, walkthrough queries, live copies and the content validator.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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
    // Run-time state: the class sets it itself. Queries read it and live copies take it along,
    // but scene, template and asset files may not set it.
    bool state = false;
};

// A registered class or record: components, data assets and plain records alike.
struct ComponentType {
    std::string name;
    std::unique_ptr<Component> (*create)() = nullptr;     // components; none when abstract
    std::unique_ptr<DataAsset> (*createAsset)() = nullptr; // data assets; none when abstract
    TypeKind kind = TypeKind::Component;
    const std::type_info* cppType = nullptr;
    // The registered base named in the registration; none for a class right below Component
    // (or Object) and for plain records. Looked up by C++ type when first needed, so
    // registrations may run in any order.
    const std::type_info* baseType = nullptr;
    void* (*toBase)(void* self) = nullptr; // this class seen as its base (records reach base fields so)
    std::vector<FieldInfo> ownFields;      // declared by this class: authored first, then state

    // Objects: the object seen as this class (dynamic_cast), or null when it is not one.
    void* (*fromObject)(Object* object) = nullptr;

    bool isAbstract() const { return kind == TypeKind::Record ? false : !(create || createAsset); }
    // The registered base class, or none.
    const TypeInfo* base() const;
    // Own and inherited fields, base classes first; run-time state included.
    std::span<const FieldInfo* const> fields() const;
    const FieldInfo* FindField(std::string_view fieldName) const;
    // "a, b, c": the fields a data file may set, for error lines.
    std::string AuthoredFieldList() const;
    // True when this type is `base` or derives from it (registered types only).
    bool IsA(const TypeInfo& base) const;
    // True when `object` is of this type or derives from it.
    bool IsInstance(const Object* object) const;
    // The field's storage inside `object` (an Object of this type or a derived one).
    void* FieldAddress(const FieldInfo& field, Object& object) const;
    // The field's storage inside a record value of exactly this type.
    void* RecordFieldAddress(const FieldInfo& field, void* record) const;

private:
    // Links every registered type to its base and collects inherited fields, once after the last
    // registration (registrations run in any order across files, so not before first use).
    static void ResolveAll();
    mutable const TypeInfo* base_ = nullptr;
    mutable std::vector<const FieldInfo*> allFields_;
    mutable std::vector<const TypeInfo*> ancestors_; // the root first, this type last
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
        bool state = false; // run-time state, not set from data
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
#define ENGINE_DATA_FIELDS_OF(Type, ...)                                                                    \
    [](::engine::detail::Registrar& registrar) {                                                           \
        (void)registrar;                                                                                    \
        ENGINE_DATA_FOR_EACH(ENGINE_DATA_FIELD, Type, __VA_ARGS__)                                          \
    }

#define ENGINE_DATA_ENUM_VALUE(Type, value) {#value, static_cast<int64_t>(Type::value)},

// Registers a component or data-asset class, its direct registered base and its authored fields,
// beside the class: ENGINE_FIELDS(PlaySpace, engine::Component, nextPlaySpace, linkMode). The base
// is Component (or DataAsset) or the nearest registered class above; its fields come first.
#define ENGINE_FIELDS(Type, Base, ...)                                                                      \
    static const bool ENGINE_DATA_CONCAT(engineFieldsRegistered_, __LINE__) =                              \
        ::engine::detail::RegisterObjectType<Type, Base>(#Type, ENGINE_DATA_FIELDS_OF(Type, __VA_ARGS__));

// The fields a class sets itself while it runs (found at initialisation, progress, counters):
// ENGINE_STATE(CameraRigManager, anchorPos, anchorRot). Walkthrough queries read them and live
// copies take them along; a data file that sets one gets an error.
#define ENGINE_STATE(Type, ...)                                                                             \
    static const bool ENGINE_DATA_CONCAT(engineStateRegistered_, __LINE__) =                               \
        ::engine::detail::RegisterState(typeid(Type), ENGINE_DATA_FIELDS_OF(Type, __VA_ARGS__));

// A plain struct used as a list element or nested value: ENGINE_RECORD(DialogueLine, text, duration).
#define ENGINE_RECORD(Type, ...)                                                                            \
    static const bool ENGINE_DATA_CONCAT(engineRecordRegistered_, __LINE__) =                              \
        ::engine::detail::RegisterRecordType<Type, void>(#Type, ENGINE_DATA_FIELDS_OF(Type, __VA_ARGS__));

// A record that extends another registered record, whose fields come first:
// ENGINE_DERIVED_RECORD(DialogueCue, DialogueLine, priority).
#define ENGINE_DERIVED_RECORD(Type, Base, ...)                                                              \
    static const bool ENGINE_DATA_CONCAT(engineRecordRegistered_, __LINE__) =                              \
        ::engine::detail::RegisterRecordType<Type, Base>(#Type, ENGINE_DATA_FIELDS_OF(Type, __VA_ARGS__));

// An enumeration read by value name: ENGINE_ENUM(PlaySpace::LINK_MODE, ONE_SIDE_TO_NEXT, BOTH_SIDES_TO_NEXT).
#define ENGINE_ENUM(Type, ...)                                                                              \
    static const bool ENGINE_DATA_CONCAT(engineEnumRegistered_, __LINE__) =                                \
        ::engine::detail::RegisterEnum(typeid(Type), #Type,                                                 \
                                       {ENGINE_DATA_FOR_EACH(ENGINE_DATA_ENUM_VALUE, Type, __VA_ARGS__)});

namespace engine::detail {

class Registrar {
public:
    Registrar(std::vector<FieldInfo>& fields, bool state) : fields_(fields), state_(state) {}
    // A member named after a C++ keyword carries a trailing underscore (`default_`, `float_`);
    // files, queries and error lines know it by the key without it ("default").
    void Field(const char* name, const FieldCodec* codec, void* (*address)(void*))
    {
        std::string key = name;
        if (key.size() > 1 && key.back() == '_') key.pop_back();
        fields_.push_back(FieldInfo{std::move(key), codec, address, nullptr, state_});
    }

private:
    std::vector<FieldInfo>& fields_;
    bool state_;
};

bool RegisterEnum(const std::type_info& type, const char* name,
                  std::initializer_list<std::pair<const char*, int64_t>> values);
void FinishRegistration(const std::type_info& type, TypeInfo&& info);
bool RegisterState(const std::type_info& type, void (*fields)(Registrar&));

template <class T, class Base>
void FillBasics(TypeInfo& info, const char* name, void (*fields)(Registrar&))
{
    static_assert(!std::is_pointer_v<T>, "register the class, not a pointer to it");
    if constexpr (!std::is_void_v<Base>)
        static_assert(std::is_base_of_v<Base, T> && !std::is_same_v<Base, T>,
                      "the named base is not a base class of this class");
    info.name = name;
    info.cppType = &typeid(T);
    Registrar registrar(info.ownFields, false);
    fields(registrar);
}

template <class T, class Base>
void SetBase(TypeInfo& info)
{
    info.baseType = &typeid(Base);
    info.toBase = [](void* self) -> void* { return static_cast<Base*>(static_cast<T*>(self)); };
}

// `addable` false: a component the loader must not add by itself (the Transform).
template <class T, class Base>
bool RegisterObjectType(const char* name, void (*fields)(Registrar&), bool addable = true)
{
    TypeInfo info;
    FillBasics<T, Base>(info, name, fields);
    if constexpr (std::is_base_of_v<Component, T>) {
        static_assert(std::is_base_of_v<Component, Base>, "a component's base is Component or a class derived from it");
        info.kind = TypeKind::Component;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            if (addable) info.create = [] { return std::unique_ptr<Component>(new T()); };
        if constexpr (!std::is_same_v<Base, Component>) SetBase<T, Base>(info);
    } else {
        static_assert(std::is_base_of_v<DataAsset, T>,
                      "ENGINE_FIELDS registers components and data assets; plain records use ENGINE_RECORD");
        static_assert(std::is_base_of_v<DataAsset, Base> || std::is_same_v<T, DataAsset>,
                      "a data asset's base is DataAsset or a class derived from it");
        info.kind = TypeKind::Asset;
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.createAsset = [] { return std::unique_ptr<DataAsset>(new T()); };
        if constexpr (!std::is_same_v<T, DataAsset>) SetBase<T, Base>(info);
    }
    info.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
    FinishRegistration(typeid(T), std::move(info));
    return true;
}

template <class T, class Base>
bool RegisterRecordType(const char* name, void (*fields)(Registrar&))
{
    static_assert(!std::is_base_of_v<Object, T>, "components and data assets are registered with ENGINE_FIELDS");
    static_assert(std::is_default_constructible_v<T> && std::is_copy_assignable_v<T>,
                  "a record must be default-constructible and copyable");
    TypeInfo info;
    FillBasics<T, Base>(info, name, fields);
    info.kind = TypeKind::Record;
    if constexpr (!std::is_void_v<Base>) SetBase<T, Base>(info);
    FinishRegistration(typeid(T), std::move(info));
    return true;
}

} // namespace engine::detail
