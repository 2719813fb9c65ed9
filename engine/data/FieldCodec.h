#pragma once
// How one C++ field type is read from untrusted JSON, assigned, and written back. A codec
// first checks a value and turns it into a canonical form (enum names become numbers, refs
// become indices into the prepared file), so assigning it later cannot fail.
//
// Every component file includes this header to register its fields, so it holds only the
// declarations and the few accessors that need the field's C++ type; the JSON work lives in
// FieldCodec.cpp. Code that looks inside a Json value includes <nlohmann/json.hpp> itself.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

class SceneObject;
class Component;
class Transform;
class DataAsset;
class ObjectTemplate;
struct Vector2;
struct Vector3;
struct Vector4;
struct Quaternion;
struct Color;
struct AnimationCurve;
struct LayerMask;

using Json = nlohmann::json;

enum class RefKind : uint8_t { Object, Component, Asset, Template };

// What a reference field accepts; the scene reader uses it to check a target.
class RefTarget {
public:
    virtual ~RefTarget() = default;
    virtual RefKind refKind() const = 0;
    virtual std::string targetName() const = 0;
    // Components and assets: true when an object of `type` can be stored in the field.
    virtual bool Accepts(const TypeInfo& type) const = 0;
};

// Where a value is being read from, for error lines, and the hooks that refs need.
class PrepareContext {
public:
    virtual ~PrepareContext() = default;

    // Logs "<file>: <where> field "<path>": <reason>" once.
    void Error(std::string_view reason);
    int errorCount() const { return errors_; }

    // Entering and leaving list elements and record fields (for messages and ref fix-ups).
    bool Push(std::string_view key);
    bool Push(size_t index);
    bool Push(size_t index, size_t outIndex); // a list that leaves bad elements out
    void Pop();
    // Starts a top-level field (or, with an empty name, the object or component itself).
    void ResetField(std::string_view name);
    // The field `key` of `type` that a data file may set; none after one error line when the
    // type has no such field or the field is run-time state. Call with the field path at `key`.
    const FieldInfo* AuthoredField(const TypeInfo& type, std::string_view key);
    const std::string& fieldPath() const { return fieldPath_; }
    const std::string& jsonPointer() const { return pointer_; }

    // {"ref": "id"} or "id/Type": resolved once the whole file is read; `out` is set later.
    virtual void AddObjectRef(const RefTarget& target, std::string_view text, Json& out);
    // {"asset": path}: checks the file and its type; `out` gets the canonical value.
    bool AddAssetRef(const RefTarget& target, std::string_view path, Json& out);
    // {"template": path}: prepared after the current file, so a template may name itself.
    bool AddTemplateRef(std::string_view path, Json& out);

    std::string file;
    std::string where; // 'object "Root/Door" component PlaySpace' or 'asset GameConfigurationWorld'
    std::vector<std::string> deferredTemplates; // normalised paths named by template fields

private:
    std::string fieldPath_;
    std::string pointer_;
    std::vector<std::pair<size_t, size_t>> marks_; // lengths to restore on Pop
    int errors_ = 0;
};

// Resolves canonical references while assigning.
class ApplyContext {
public:
    virtual ~ApplyContext() = default;
    // [object, component]: component -1 is the object itself, 0 its Transform, then the rest.
    virtual Object* Local(int64_t object, int64_t component);
    virtual Object* Asset(const std::string& path);
    virtual Object* Template(const std::string& path);
    static Object* Handle(uint32_t slot, uint32_t generation);
};

// Writes values back: readable for queries and tools, canonical for live copies.
class WriteContext {
public:
    enum class Mode { Readable, Canonical };
    explicit WriteContext(Mode m = Mode::Readable) : mode(m) {}
    virtual ~WriteContext() = default;
    // Readable: the object's path (components: their object's path), an asset's path, or null.
    // Canonical: a handle that Apply resolves back to the same target.
    virtual void WriteRef(const Object* target, Json& out);
    Mode mode;
};

class FieldCodec {
public:
    virtual ~FieldCodec() = default;
    virtual std::string typeName() const = 0;
    // Checks `in` and stores its canonical form; false (after an error) when unusable.
    virtual bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const = 0;
    // Assigns a canonical value to the field's storage.
    virtual void Apply(const Json& value, void* field, ApplyContext& ctx) const = 0;
    virtual void Write(const void* field, Json& out, WriteContext& ctx) const = 0;
};

// "a string", "an array", ... for error lines.
std::string DescribeJson(const Json& j);

namespace detail {

const FieldCodec* BoolCodec();
const FieldCodec* FloatCodec();
const FieldCodec* DoubleCodec();
const FieldCodec* StringCodec();
const FieldCodec* Vector2Codec();
const FieldCodec* Vector3Codec();
const FieldCodec* Vector4Codec();
const FieldCodec* QuaternionCodec();
const FieldCodec* ColorCodec();
const FieldCodec* CurveCodec();
const FieldCodec* LayerMaskCodec();

// Whole numbers of any width, range-checked against the field's type.
class IntegerCodec : public FieldCodec {
public:
    IntegerCodec(std::string name, int64_t lo, uint64_t hi, bool isSigned)
        : name_(std::move(name)), lo_(lo), hi_(hi), signed_(isSigned)
    {
    }
    std::string typeName() const override { return name_; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override;
    void Apply(const Json& value, void* field, ApplyContext& ctx) const override;
    void Write(const void* field, Json& out, WriteContext& ctx) const override;

protected:
    // The value as 64 bits: two's complement for signed types, so any width round-trips.
    virtual void Set(void* field, uint64_t bits) const = 0;
    virtual uint64_t Get(const void* field) const = 0;

private:
    std::string name_;
    int64_t lo_;
    uint64_t hi_;
    bool signed_;
};

template <class T>
class TypedIntegerCodec final : public IntegerCodec {
public:
    TypedIntegerCodec(std::string name)
        : IntegerCodec(std::move(name), static_cast<int64_t>(std::numeric_limits<T>::min()),
                       static_cast<uint64_t>(std::numeric_limits<T>::max()), std::is_signed_v<T>)
    {
    }

protected:
    void Set(void* field, uint64_t bits) const override { *static_cast<T*>(field) = static_cast<T>(bits); }
    uint64_t Get(const void* field) const override
    {
        const T v = *static_cast<const T*>(field);
        if constexpr (std::is_signed_v<T>) return static_cast<uint64_t>(static_cast<int64_t>(v));
        else return static_cast<uint64_t>(v);
    }
};

class EnumCodecBase : public FieldCodec {
public:
    explicit EnumCodecBase(const std::type_info& t, bool isUnsigned) : type_(t), unsigned_(isUnsigned) {}
    std::string typeName() const override;
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override;
    void Apply(const Json& value, void* field, ApplyContext& ctx) const override;
    void Write(const void* field, Json& out, WriteContext& ctx) const override;

protected:
    virtual void Set(void* field, int64_t value) const = 0;
    virtual int64_t Get(const void* field) const = 0;

private:
    const std::type_info& type_;
    bool unsigned_;
};

template <class E>
class EnumCodec final : public EnumCodecBase {
    using U = std::underlying_type_t<E>;

public:
    EnumCodec() : EnumCodecBase(typeid(E), std::is_unsigned_v<U>) {}

protected:
    void Set(void* field, int64_t value) const override
    {
        *static_cast<E*>(field) = static_cast<E>(static_cast<U>(value));
    }
    int64_t Get(const void* field) const override
    {
        return static_cast<int64_t>(static_cast<U>(*static_cast<const E*>(field)));
    }
};

class ListCodecBase : public FieldCodec {
public:
    explicit ListCodecBase(const FieldCodec* element) : element_(element) {}
    std::string typeName() const override { return "List<" + element_->typeName() + ">"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override;
    void Apply(const Json& value, void* field, ApplyContext& ctx) const override;
    void Write(const void* field, Json& out, WriteContext& ctx) const override;

protected:
    // The list is emptied and refilled with `size` default elements, each then set by the element codec.
    virtual void Reset(void* list, size_t size) const = 0;
    virtual size_t Size(const void* list) const = 0;
    virtual void ApplyElement(void* list, size_t index, const Json& value, ApplyContext& ctx) const = 0;
    virtual void WriteElement(const void* list, size_t index, Json& out, WriteContext& ctx) const = 0;

    const FieldCodec* element_;
};

template <class T>
class ListCodec final : public ListCodecBase {
public:
    using ListCodecBase::ListCodecBase;

protected:
    static std::vector<T>& List(void* field) { return *static_cast<std::vector<T>*>(field); }
    static const std::vector<T>& List(const void* field) { return *static_cast<const std::vector<T>*>(field); }
    void Reset(void* list, size_t size) const override
    {
        List(list).clear();
        List(list).resize(size);
    }
    size_t Size(const void* list) const override { return List(list).size(); }
    // A list of bools packs its bits, so its elements go through a plain bool.
    void ApplyElement(void* list, size_t index, const Json& value, ApplyContext& ctx) const override
    {
        if constexpr (std::is_same_v<T, bool>) {
            bool b = false;
            element_->Apply(value, &b, ctx);
            List(list)[index] = b;
        } else {
            element_->Apply(value, &List(list)[index], ctx);
        }
    }
    void WriteElement(const void* list, size_t index, Json& out, WriteContext& ctx) const override
    {
        if constexpr (std::is_same_v<T, bool>) {
            const bool b = List(list)[index];
            element_->Write(&b, out, ctx);
        } else {
            element_->Write(&List(list)[index], out, ctx);
        }
    }
};

// A value that may be unset, which is not the same as its empty or default value: null in the
// data and in what queries read.
class OptionalCodecBase : public FieldCodec {
public:
    explicit OptionalCodecBase(const FieldCodec* value) : value_(value) {}
    std::string typeName() const override { return "Optional<" + value_->typeName() + ">"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override;
    void Apply(const Json& value, void* field, ApplyContext& ctx) const override;
    void Write(const void* field, Json& out, WriteContext& ctx) const override;

protected:
    virtual void Clear(void* field) const = 0;
    // The value, set to its default first when it was unset.
    virtual void* Emplace(void* field) const = 0;
    virtual const void* Value(const void* field) const = 0; // null when unset

    const FieldCodec* value_;
};

template <class T>
class OptionalCodec final : public OptionalCodecBase {
public:
    using OptionalCodecBase::OptionalCodecBase;

protected:
    void Clear(void* field) const override { static_cast<std::optional<T>*>(field)->reset(); }
    void* Emplace(void* field) const override
    {
        auto& o = *static_cast<std::optional<T>*>(field);
        if (!o) o.emplace();
        return &*o;
    }
    const void* Value(const void* field) const override
    {
        const auto& o = *static_cast<const std::optional<T>*>(field);
        return o ? &*o : nullptr;
    }
};

// A nested plain record, found in the registry by its C++ type when first used.
class RecordCodecBase : public FieldCodec {
public:
    explicit RecordCodecBase(const std::type_info& t) : type_(t) {}
    std::string typeName() const override;
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override;
    void Apply(const Json& v, void* field, ApplyContext& ctx) const override;
    void Write(const void* field, Json& out, WriteContext& ctx) const override;

private:
    const TypeInfo* Info() const;
    const std::type_info& type_;
};

template <class T>
class RecordCodec final : public RecordCodecBase {
public:
    RecordCodec() : RecordCodecBase(typeid(T)) {}
};

class RefCodecBase : public FieldCodec, public RefTarget {
public:
    // `anyComponent`: a Ref<Component>, which takes every component type.
    RefCodecBase(RefKind kind, const std::type_info& t, bool anyComponent)
        : kind_(kind), type_(t), anyComponent_(anyComponent)
    {
    }
    std::string typeName() const override { return "Ref<" + targetName() + ">"; }
    RefKind refKind() const override { return kind_; }
    std::string targetName() const override;
    bool Accepts(const TypeInfo& type) const override;
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override;
    void Apply(const Json& value, void* field, ApplyContext& ctx) const override;
    void Write(const void* field, Json& out, WriteContext& ctx) const override;

protected:
    // The target, or none when `target` is not of the field's type.
    virtual void Set(void* field, Object* target) const = 0;
    virtual const Object* Get(const void* field) const = 0;

private:
    RefKind kind_;
    const std::type_info& type_;
    bool anyComponent_;
};

template <class T>
class RefCodec final : public RefCodecBase {
public:
    RefCodec(RefKind kind) : RefCodecBase(kind, typeid(T), std::is_same_v<T, Component>) {}

protected:
    void Set(void* field, Object* target) const override
    {
        *static_cast<Ref<T>*>(field) = Ref<T>(target ? dynamic_cast<T*>(target) : nullptr);
    }
    const Object* Get(const void* field) const override { return static_cast<const Ref<T>*>(field)->get(); }
};

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsRef : std::false_type {};
template <class T> struct IsRef<Ref<T>> : std::true_type {
    using target = T;
};

template <class T>
const FieldCodec* MakeCodec();

} // namespace detail

// The codec for a field's C++ type; one shared instance per type.
template <class T>
const FieldCodec* CodecFor()
{
    static const FieldCodec* codec = detail::MakeCodec<T>();
    return codec;
}

namespace detail {

template <class T>
const FieldCodec* MakeCodec()
{
    if constexpr (std::is_same_v<T, bool>) {
        return BoolCodec();
    } else if constexpr (std::is_enum_v<T>) {
        static const EnumCodec<T> c;
        return &c;
    } else if constexpr (std::is_integral_v<T>) {
        static const TypedIntegerCodec<T> c(std::is_signed_v<T> ? "int" + std::to_string(sizeof(T) * 8)
                                                                 : "uint" + std::to_string(sizeof(T) * 8));
        return &c;
    } else if constexpr (std::is_same_v<T, float>) {
        return FloatCodec();
    } else if constexpr (std::is_same_v<T, double>) {
        return DoubleCodec();
    } else if constexpr (std::is_same_v<T, std::string>) {
        return StringCodec();
    } else if constexpr (std::is_same_v<T, Vector2>) {
        return Vector2Codec();
    } else if constexpr (std::is_same_v<T, Vector3>) {
        return Vector3Codec();
    } else if constexpr (std::is_same_v<T, Vector4>) {
        return Vector4Codec();
    } else if constexpr (std::is_same_v<T, Quaternion>) {
        return QuaternionCodec();
    } else if constexpr (std::is_same_v<T, Color>) {
        return ColorCodec();
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return CurveCodec();
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return LayerMaskCodec();
    } else if constexpr (IsVector<T>::value) {
        static const ListCodec<typename T::value_type> c(CodecFor<typename T::value_type>());
        return &c;
    } else if constexpr (IsOptional<T>::value) {
        static const OptionalCodec<typename T::value_type> c(CodecFor<typename T::value_type>());
        return &c;
    } else if constexpr (IsRef<T>::value) {
        using Target = std::remove_cv_t<typename IsRef<T>::target>;
        static_assert(std::is_base_of_v<Object, Target>, "Ref<T> fields need T to be a complete Object type");
        constexpr RefKind kind = std::is_base_of_v<ObjectTemplate, Target> ? RefKind::Template
                                 : std::is_base_of_v<DataAsset, Target>    ? RefKind::Asset
                                 : std::is_base_of_v<Component, Target>    ? RefKind::Component
                                                                           : RefKind::Object;
        static_assert(kind != RefKind::Object || std::is_same_v<Target, SceneObject>,
                      "an object ref field is a Ref<SceneObject>");
        static const RefCodec<Target> c(kind);
        return &c;
    } else if constexpr (std::is_pointer_v<T>) {
        static_assert(!std::is_pointer_v<T>, "store a Ref<T>, not a raw pointer, in a registered field");
        return nullptr;
    } else {
        static_assert(std::is_class_v<T>, "this field type has no codec");
        static const RecordCodec<T> c;
        return &c;
    }
}

} // namespace detail
} // namespace engine
