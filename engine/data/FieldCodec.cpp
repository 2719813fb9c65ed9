#include "engine/data/FieldCodec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/AssetDatabase.h"
#include "engine/data/Content.h"
#include "engine/data/FieldAccess.h"
#include "engine/data/LayerMask.h"
#include "engine/data/PreparedScene.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

namespace {
// Records can nest through lists of themselves; data must not be able to exhaust the stack.
constexpr size_t kMaxValueDepth = 64;

// Floats are written in their shortest exact form, so 0.1f reads back as 0.1 in queries.
Json FloatJson(float f)
{
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return Json(std::strtod(std::string(buf, r.ptr).c_str(), nullptr));
}

std::string Demangle(const std::type_info& t)
{
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && d ? d : t.name();
    std::free(d);
    if (s.rfind("engine::", 0) == 0) s = s.substr(8);
    return s;
}

// Reads exactly `n` numbers from an array.
bool ReadFloats(const Json& in, size_t n, float* out, PrepareContext& ctx, const char* shape, size_t nMax = 0)
{
    if (nMax == 0) nMax = n;
    if (!in.is_array() || in.size() < n || in.size() > nMax) {
        ctx.Error(std::string("expected ") + shape + ", got " + DescribeJson(in));
        return false;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        if (!in[i].is_number()) {
            ctx.Error(std::string("expected ") + shape + " of numbers, element " + std::to_string(i) + " is " +
                      DescribeJson(in[i]));
            return false;
        }
        const double d = in[i].get<double>();
        if (std::fabs(d) > std::numeric_limits<float>::max()) {
            ctx.Error("number " + in[i].dump() + " is out of range");
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Readable output uses the shortest form; canonical values only need to survive the trip.
Json FloatArray(const float* v, size_t n, bool readable = true)
{
    Json a = Json::array();
    a.get_ref<Json::array_t&>().reserve(n);
    for (size_t i = 0; i < n; ++i) a.push_back(readable ? FloatJson(v[i]) : Json(static_cast<double>(v[i])));
    return a;
}

class BoolCodecImpl final : public FieldCodec {
public:
    std::string typeName() const override { return "bool"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (!in.is_boolean()) {
            ctx.Error("expected true or false, got " + DescribeJson(in));
            return false;
        }
        out = in;
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override { *static_cast<bool*>(f) = v.get<bool>(); }
    void Write(const void* f, Json& out, WriteContext&) const override { out = *static_cast<const bool*>(f); }
};

template <class T>
class RealCodec final : public FieldCodec {
public:
    std::string typeName() const override { return std::is_same_v<T, float> ? "float" : "double"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (!in.is_number()) {
            ctx.Error("expected a number, got " + DescribeJson(in));
            return false;
        }
        const double d = in.get<double>();
        if (std::fabs(d) > std::numeric_limits<T>::max()) {
            ctx.Error("number " + in.dump() + " is out of range");
            return false;
        }
        out = d;
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override { *static_cast<T*>(f) = v.get<T>(); }
    void Write(const void* f, Json& out, WriteContext&) const override
    {
        if constexpr (std::is_same_v<T, float>) out = FloatJson(*static_cast<const float*>(f));
        else out = *static_cast<const double*>(f);
    }
};

class StringCodecImpl final : public FieldCodec {
public:
    std::string typeName() const override { return "string"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (!in.is_string()) {
            ctx.Error("expected a string, got " + DescribeJson(in));
            return false;
        }
        out = in;
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override
    {
        *static_cast<std::string*>(f) = v.get_ref<const std::string&>();
    }
    void Write(const void* f, Json& out, WriteContext&) const override { out = *static_cast<const std::string*>(f); }
};

template <class V, size_t N>
class VectorCodec final : public FieldCodec {
public:
    explicit VectorCodec(const char* name, const char* shape) : name_(name), shape_(shape) {}
    std::string typeName() const override { return name_; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        float v[N];
        if (!ReadFloats(in, N, v, ctx, shape_)) return false;
        out = FloatArray(v, N, false);
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override
    {
        V& out = *static_cast<V*>(f);
        for (size_t i = 0; i < N; ++i) out[static_cast<int>(i)] = v[i].get<float>();
    }
    void Write(const void* f, Json& out, WriteContext&) const override
    {
        const V& in = *static_cast<const V*>(f);
        float v[N];
        for (size_t i = 0; i < N; ++i) v[i] = in[static_cast<int>(i)];
        out = FloatArray(v, N);
    }

private:
    const char* name_;
    const char* shape_;
};

class QuaternionCodecImpl final : public FieldCodec {
public:
    std::string typeName() const override { return "Quaternion"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        Quaternion q;
        if (in.is_object()) {
            float e[3];
            if (in.size() != 1 || !in.contains("euler")) {
                ctx.Error("expected [x, y, z, w] or {\"euler\": [x, y, z]}, got " + DescribeJson(in));
                return false;
            }
            if (!ctx.Push("euler")) return false;
            const bool ok = ReadFloats(in["euler"], 3, e, ctx, "[x, y, z]");
            ctx.Pop();
            if (!ok) return false;
            q = Quaternion::Euler(e[0], e[1], e[2]);
        } else {
            float v[4];
            if (!ReadFloats(in, 4, v, ctx, "[x, y, z, w] or {\"euler\": [x, y, z]}")) return false;
            q = Quaternion(v[0], v[1], v[2], v[3]);
            const float len = std::sqrt(Quaternion::Dot(q, q));
            if (len < 1e-6f) {
                ctx.Error("[0, 0, 0, 0] is not a rotation");
                return false;
            }
            if (std::fabs(len - 1.0f) > 1e-4f) q = Quaternion(q.x / len, q.y / len, q.z / len, q.w / len);
        }
        const float v[4] = {q.x, q.y, q.z, q.w};
        out = FloatArray(v, 4, false);
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override
    {
        Quaternion& q = *static_cast<Quaternion*>(f);
        q = Quaternion(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
    }
    void Write(const void* f, Json& out, WriteContext&) const override
    {
        const Quaternion& q = *static_cast<const Quaternion*>(f);
        const float v[4] = {q.x, q.y, q.z, q.w};
        out = FloatArray(v, 4);
    }
};

class ColorCodecImpl final : public FieldCodec {
public:
    std::string typeName() const override { return "Color"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        float v[4] = {0, 0, 0, 1};
        if (in.is_string()) {
            Color c;
            const std::string& s = in.get_ref<const std::string&>();
            if (!Color::ParseHtmlString(s, c)) {
                ctx.Error("\"" + s + "\" is not a colour (expected \"#RRGGBB\" or \"#RRGGBBAA\")");
                return false;
            }
            v[0] = c.r, v[1] = c.g, v[2] = c.b, v[3] = c.a;
        } else if (!ReadFloats(in, 3, v, ctx, "[r, g, b], [r, g, b, a] or \"#RRGGBB\"", 4)) {
            return false;
        }
        out = FloatArray(v, 4, false);
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override
    {
        Color& c = *static_cast<Color*>(f);
        c = Color(v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>());
    }
    void Write(const void* f, Json& out, WriteContext&) const override
    {
        const Color& c = *static_cast<const Color*>(f);
        const float v[4] = {c.r, c.g, c.b, c.a};
        out = FloatArray(v, 4);
    }
};

// {"keys": [[t, v, inTangent, outTangent], ...]} (tangents may be left out), or one of the
// shorthands {"linear": [t0, v0, t1, v1]}, {"easeInOut": [t0, v0, t1, v1]}, {"constant": [t0, t1, v]}.
class CurveCodecImpl final : public FieldCodec {
public:
    std::string typeName() const override { return "AnimationCurve"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        static const char* kShape = "{\"keys\": [[t, v, inTangent, outTangent], ...]}, {\"linear\": [t0, v0, t1, v1]}, "
                                    "{\"easeInOut\": [t0, v0, t1, v1]} or {\"constant\": [t0, t1, v]}";
        if (!in.is_object() || in.size() != 1) {
            ctx.Error(std::string("expected ") + kShape + ", got " + DescribeJson(in));
            return false;
        }
        const auto only = in.begin();
        const std::string key = only.key();
        const Json& value = only.value();
        AnimationCurve curve;
        if (!ctx.Push(key)) return false;
        bool ok = true;
        if (key == "keys") {
            if (!value.is_array()) {
                ctx.Error("expected a list of keys, got " + DescribeJson(value));
                ok = false;
            }
            for (size_t i = 0; ok && i < value.size(); ++i) {
                float k[4] = {0, 0, 0, 0};
                if (!ctx.Push(i)) return false;
                ok = ReadFloats(value[i], 2, k, ctx, "[t, v] or [t, v, inTangent, outTangent]", 4) &&
                     (value[i].size() != 3 || (ctx.Error("a key has 2 or 4 numbers"), false));
                ctx.Pop();
                if (ok) curve.keys.emplace_back(k[0], k[1], k[2], k[3]);
            }
            std::stable_sort(curve.keys.begin(), curve.keys.end(),
                             [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
        } else if (key == "linear" || key == "easeInOut") {
            float v[4];
            ok = ReadFloats(value, 4, v, ctx, "[t0, v0, t1, v1]");
            if (ok) curve = key == "linear" ? AnimationCurve::Linear(v[0], v[1], v[2], v[3])
                                            : AnimationCurve::EaseInOut(v[0], v[1], v[2], v[3]);
        } else if (key == "constant") {
            float v[3];
            ok = ReadFloats(value, 3, v, ctx, "[t0, t1, v]");
            if (ok) curve = AnimationCurve::Constant(v[0], v[1], v[2]);
        } else {
            ctx.Error(std::string("unknown curve form; expected ") + kShape);
            ok = false;
        }
        ctx.Pop();
        if (!ok) return false;
        WriteCurve(curve, out);
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override
    {
        AnimationCurve& c = *static_cast<AnimationCurve*>(f);
        c.keys.clear();
        for (const Json& k : v["keys"])
            c.keys.emplace_back(k[0].get<float>(), k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
    }
    void Write(const void* f, Json& out, WriteContext&) const override
    {
        WriteCurve(*static_cast<const AnimationCurve*>(f), out);
    }

private:
    static void WriteCurve(const AnimationCurve& c, Json& out)
    {
        Json keys = Json::array();
        for (const Keyframe& k : c.keys) {
            const float v[4] = {k.time, k.value, k.inTangent, k.outTangent};
            keys.push_back(FloatArray(v, 4));
        }
        out = Json{{"keys", std::move(keys)}};
    }
};

// A layer mask is a number, a layer name, or a list of layer names (or numbers).
class LayerMaskCodecImpl final : public FieldCodec {
public:
    std::string typeName() const override { return "LayerMask"; }
    bool Prepare(const Json& in, Json& out, PrepareContext& ctx) const override
    {
        if (in.is_number_integer()) {
            if (in.get<int64_t>() < INT32_MIN || in.get<int64_t>() > UINT32_MAX) {
                ctx.Error("mask " + in.dump() + " is out of range");
                return false;
            }
            out = static_cast<int32_t>(static_cast<uint32_t>(in.get<int64_t>()));
            return true;
        }
        const Json list = in.is_string() ? Json::array({in}) : in;
        if (!list.is_array()) {
            ctx.Error("expected a layer name, a list of layer names or a mask number, got " + DescribeJson(in));
            return false;
        }
        uint32_t mask = 0;
        for (const Json& e : list) {
            int layer = -1;
            if (e.is_string()) layer = LayerMask::NameToLayer(e.get_ref<const std::string&>());
            else if (e.is_number_integer() && e.get<int64_t>() >= 0 && e.get<int64_t>() < 32) layer = e.get<int>();
            if (layer < 0) {
                ctx.Error("unknown layer " + (e.is_string() ? "\"" + e.get<std::string>() + "\"" : DescribeJson(e)));
                return false;
            }
            mask |= 1u << layer;
        }
        out = static_cast<int32_t>(mask);
        return true;
    }
    void Apply(const Json& v, void* f, ApplyContext&) const override { static_cast<LayerMask*>(f)->value = v.get<int32_t>(); }
    void Write(const void* f, Json& out, WriteContext& ctx) const override
    {
        const uint32_t mask = static_cast<uint32_t>(static_cast<const LayerMask*>(f)->value);
        out = static_cast<int32_t>(mask);
        if (ctx.mode == WriteContext::Mode::Canonical) return;
        Json names = Json::array();
        for (int i = 0; i < 32; ++i) {
            if (!(mask & (1u << i))) continue;
            const std::string n = LayerMask::LayerToName(i);
            if (n.empty()) return; // an unnamed layer: only the number says it all
            names.push_back(n);
        }
        out = std::move(names);
    }
};

} // namespace

// ---- Shared helpers ------------------------------------------------------------------------------

std::string DescribeJson(const Json& j)
{
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
    case Json::value_t::string: {
        std::string s = j.get_ref<const std::string&>();
        if (s.size() > 40) s = s.substr(0, 40) + "...";
        return "the string \"" + s + "\"";
    }
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "the number " + j.dump();
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "an object";
    default: return "an unreadable value";
    }
}

// ---- PrepareContext --------------------------------------------------------------------------------

void PrepareContext::Error(std::string_view reason)
{
    ++errors_;
    if (fieldPath_.empty()) Log::Error(file, ": ", where, ": ", reason);
    else Log::Error(file, ": ", where, " field \"", fieldPath_, "\": ", reason);
}

const FieldInfo* PrepareContext::AuthoredField(const TypeInfo& type, std::string_view key)
{
    const FieldInfo* f = type.FindField(key);
    if (!f) {
        const std::string names = type.AuthoredFieldList();
        Error("unknown field (" + type.name + " has " + (names.empty() ? "no fields" : names) + ")");
        return nullptr;
    }
    if (f->state) {
        Error("is run-time state and cannot be set from data");
        return nullptr;
    }
    return f;
}

void PrepareContext::ResetField(std::string_view name)
{
    fieldPath_ = name;
    pointer_.clear();
    marks_.clear();
}

bool PrepareContext::Push(std::string_view key)
{
    if (marks_.size() >= kMaxValueDepth) {
        Error("values are nested too deeply");
        return false;
    }
    marks_.emplace_back(fieldPath_.size(), pointer_.size());
    if (!fieldPath_.empty()) fieldPath_ += '.';
    fieldPath_ += key;
    pointer_ += '/';
    for (char c : key) {
        if (c == '~') pointer_ += "~0";
        else if (c == '/') pointer_ += "~1";
        else pointer_ += c;
    }
    return true;
}

bool PrepareContext::Push(size_t index) { return Push(index, index); }

bool PrepareContext::Push(size_t index, size_t outIndex)
{
    if (marks_.size() >= kMaxValueDepth) {
        Error("values are nested too deeply");
        return false;
    }
    marks_.emplace_back(fieldPath_.size(), pointer_.size());
    fieldPath_ += '[' + std::to_string(index) + ']';
    pointer_ += '/' + std::to_string(outIndex);
    return true;
}

void PrepareContext::Pop()
{
    if (marks_.empty()) return;
    fieldPath_.resize(marks_.back().first);
    pointer_.resize(marks_.back().second);
    marks_.pop_back();
}

void PrepareContext::AddObjectRef(const RefTarget& target, std::string_view text, Json& out)
{
    out = nullptr;
    Error("{\"ref\": \"" + std::string(text) + "\"} names a scene object, which only scene and template files can hold (" +
          target.targetName() + ")");
}

bool PrepareContext::AddAssetRef(const RefTarget& target, std::string_view path, Json& out)
{
    std::string norm, reason;
    if (!Content::Normalise(path, norm, reason)) {
        Error("asset \"" + std::string(path) + "\": " + reason);
        return false;
    }
    const auto asset = AssetDatabase::PrepareAsset(norm, &reason);
    if (!asset) {
        Error("asset \"" + norm + "\" cannot be loaded: " + reason);
        return false;
    }
    if (!asset->type || !target.Accepts(*asset->type)) {
        Error("asset \"" + norm + "\" is a " + (asset->type ? asset->type->name : std::string("?")) + ", not a " +
              target.targetName());
        return false;
    }
    out = Json{{"asset", norm}};
    return true;
}

bool PrepareContext::AddTemplateRef(std::string_view path, Json& out)
{
    std::string norm, reason;
    if (!Content::Normalise(path, norm, reason)) {
        Error("template \"" + std::string(path) + "\": " + reason);
        return false;
    }
    deferredTemplates.push_back(norm);
    out = Json{{"template", norm}};
    return true;
}

// ---- ApplyContext / WriteContext -----------------------------------------------------------------

Object* ApplyContext::Local(int64_t, int64_t) { return nullptr; }
Object* ApplyContext::Asset(const std::string& path) { return AssetDatabase::LoadAsset(path, typeid(DataAsset)).get(); }
Object* ApplyContext::Template(const std::string& path) { return AssetDatabase::LoadTemplate(path).get(); }

Object* ApplyContext::Handle(uint32_t slot, uint32_t generation)
{
    const auto& slots = Object::Slots();
    if (generation == 0 || slot >= slots.size() || slots[slot].generation != generation) return nullptr;
    return slots[slot].object;
}

void WriteContext::WriteRef(const Object* target, Json& out)
{
    if (!target) {
        out = nullptr;
        return;
    }
    if (mode == Mode::Canonical) {
        out = Json{{"h", Json::array({target->handleSlot(), target->handleGeneration()})}};
        return;
    }
    if (auto* o = dynamic_cast<const SceneObject*>(target)) out = ObjectPath(*o);
    else if (auto* c = dynamic_cast<const Component*>(target)) out = c->sceneObject() ? Json(ObjectPath(*c->sceneObject())) : Json();
    else if (auto* a = dynamic_cast<const DataAsset*>(target)) out = a->path.empty() ? a->name : a->path;
    else out = nullptr;
}

// ---- Codecs with state ---------------------------------------------------------------------------------

namespace detail {

const FieldCodec* BoolCodec() { static const BoolCodecImpl c; return &c; }
const FieldCodec* FloatCodec() { static const RealCodec<float> c; return &c; }
const FieldCodec* DoubleCodec() { static const RealCodec<double> c; return &c; }
const FieldCodec* StringCodec() { static const StringCodecImpl c; return &c; }
const FieldCodec* Vector2Codec() { static const VectorCodec<Vector2, 2> c("Vector2", "[x, y]"); return &c; }
const FieldCodec* Vector3Codec() { static const VectorCodec<Vector3, 3> c("Vector3", "[x, y, z]"); return &c; }
const FieldCodec* Vector4Codec() { static const VectorCodec<Vector4, 4> c("Vector4", "[x, y, z, w]"); return &c; }
const FieldCodec* QuaternionCodec() { static const QuaternionCodecImpl c; return &c; }
const FieldCodec* ColorCodec() { static const ColorCodecImpl c; return &c; }
const FieldCodec* CurveCodec() { static const CurveCodecImpl c; return &c; }
const FieldCodec* LayerMaskCodec() { static const LayerMaskCodecImpl c; return &c; }

bool IntegerCodec::Prepare(const Json& in, Json& out, PrepareContext& ctx) const
{
    if (in.is_number_float()) {
        const double d = in.get<double>();
        if (d != std::floor(d) || std::fabs(d) > 9.0e15) {
            ctx.Error("expected a whole number, got " + DescribeJson(in));
            return false;
        }
        out = static_cast<int64_t>(d);
    } else if (in.is_number_integer()) {
        out = in;
    } else {
        ctx.Error("expected a whole number, got " + DescribeJson(in));
        return false;
    }
    const bool tooLow = !out.is_number_unsigned() && out.get<int64_t>() < lo_;
    const bool tooHigh = out.is_number_unsigned() ? out.get<uint64_t>() > hi_
                                                  : out.get<int64_t>() >= 0 && static_cast<uint64_t>(out.get<int64_t>()) > hi_;
    if (tooLow || tooHigh) {
        ctx.Error("number " + in.dump() + " is out of range for " + name_);
        return false;
    }
    return true;
}

void IntegerCodec::Apply(const Json& v, void* field, ApplyContext&) const
{
    Set(field, v.is_number_unsigned() ? v.get<uint64_t>() : static_cast<uint64_t>(v.get<int64_t>()));
}

void IntegerCodec::Write(const void* field, Json& out, WriteContext&) const
{
    const uint64_t bits = Get(field);
    if (signed_) out = static_cast<int64_t>(bits);
    else out = bits;
}

std::string EnumCodecBase::typeName() const
{
    const EnumInfo* e = TypeRegistry::FindEnum(type_);
    return e ? e->name : Demangle(type_);
}

bool EnumCodecBase::Prepare(const Json& in, Json& out, PrepareContext& ctx) const
{
    const EnumInfo* e = TypeRegistry::FindEnum(type_);
    if (in.is_string()) {
        int64_t v = 0;
        const std::string& s = in.get_ref<const std::string&>();
        if (!e) {
            ctx.Error("enumeration " + typeName() + " has no registered value names; give a number");
            return false;
        }
        if (!e->ValueOf(s, v)) {
            ctx.Error("unknown value \"" + s + "\" (expected " + e->ExpectedList() + ")");
            return false;
        }
        out = v;
        return true;
    }
    if (in.is_number_integer() && !(in.is_number_unsigned() && in.get<uint64_t>() > uint64_t(INT64_MAX))) {
        const int64_t v = in.get<int64_t>();
        if (e ? !e->IsDeclared(v) : (unsigned_ && v < 0)) {
            ctx.Error("value " + in.dump() + " is not a value of " + typeName() +
                      (e ? " (expected " + e->ExpectedList() + ")" : std::string()));
            return false;
        }
        out = v;
        return true;
    }
    ctx.Error("expected a value name of " + typeName() + (e ? " (" + e->ExpectedList() + ")" : std::string()) + ", got " +
              DescribeJson(in));
    return false;
}

void EnumCodecBase::Apply(const Json& v, void* field, ApplyContext&) const { Set(field, v.get<int64_t>()); }

void EnumCodecBase::Write(const void* field, Json& out, WriteContext& ctx) const
{
    const int64_t value = Get(field);
    out = value;
    if (ctx.mode == WriteContext::Mode::Canonical) return;
    if (const EnumInfo* e = TypeRegistry::FindEnum(type_))
        if (const std::string* n = e->NameOf(value)) out = *n;
}

bool ListCodecBase::Prepare(const Json& in, Json& out, PrepareContext& ctx) const
{
    if (!in.is_array()) {
        ctx.Error("expected a list, got " + DescribeJson(in));
        return false;
    }
    // A bad element is reported and left out; the rest of the list still loads.
    out = Json::array();
    for (size_t i = 0; i < in.size(); ++i) {
        if (!ctx.Push(i, out.size())) return false;
        Json e;
        if (element_->Prepare(in[i], e, ctx)) out.push_back(std::move(e));
        ctx.Pop();
    }
    return true;
}

void ListCodecBase::Apply(const Json& v, void* field, ApplyContext& ctx) const
{
    Reset(field, v.size());
    for (size_t i = 0; i < v.size(); ++i) ApplyElement(field, i, v[i], ctx);
}

void ListCodecBase::Write(const void* field, Json& out, WriteContext& ctx) const
{
    out = Json::array();
    const size_t n = Size(field);
    out.get_ref<Json::array_t&>().reserve(n);
    for (size_t i = 0; i < n; ++i) {
        Json e;
        WriteElement(field, i, e, ctx);
        out.push_back(std::move(e));
    }
}

bool OptionalCodecBase::Prepare(const Json& in, Json& out, PrepareContext& ctx) const
{
    if (in.is_null()) {
        out = nullptr;
        return true;
    }
    return value_->Prepare(in, out, ctx);
}

void OptionalCodecBase::Apply(const Json& v, void* field, ApplyContext& ctx) const
{
    if (v.is_null()) Clear(field);
    else value_->Apply(v, Emplace(field), ctx);
}

void OptionalCodecBase::Write(const void* field, Json& out, WriteContext& ctx) const
{
    if (const void* value = Value(field)) value_->Write(value, out, ctx);
    else out = nullptr;
}

const TypeInfo* RecordCodecBase::Info() const { return TypeRegistry::Find(type_); }

std::string RecordCodecBase::typeName() const
{
    const TypeInfo* t = Info();
    return t ? t->name : Demangle(type_);
}

bool RecordCodecBase::Prepare(const Json& in, Json& out, PrepareContext& ctx) const
{
    const TypeInfo* t = Info();
    if (!t) {
        ctx.Error("record type " + typeName() + " has no registered fields (ENGINE_RECORD)");
        return false;
    }
    if (!in.is_object()) {
        ctx.Error("expected an object with the fields of " + t->name + ", got " + DescribeJson(in));
        return false;
    }
    out = Json::object();
    for (const auto& [key, value] : in.items()) {
        if (!ctx.Push(key)) return false;
        if (const FieldInfo* f = ctx.AuthoredField(*t, key)) {
            Json v;
            if (f->codec->Prepare(value, v, ctx)) out[key] = std::move(v);
        }
        ctx.Pop();
    }
    return true;
}

void RecordCodecBase::Apply(const Json& v, void* field, ApplyContext& ctx) const
{
    const TypeInfo* t = Info();
    if (!t) return;
    for (const auto& [key, value] : v.items())
        if (const FieldInfo* f = t->FindField(key))
            if (void* addr = t->RecordFieldAddress(*f, field)) f->codec->Apply(value, addr, ctx);
}

void RecordCodecBase::Write(const void* field, Json& out, WriteContext& ctx) const
{
    out = Json::object();
    const TypeInfo* t = Info();
    if (!t) return;
    for (const FieldInfo* f : t->fields()) {
        void* addr = t->RecordFieldAddress(*f, const_cast<void*>(field));
        if (addr) f->codec->Write(addr, out[f->name], ctx);
    }
}

namespace {
// A canonical ref: [object, component] in the file being built, a live handle, or a path.
Object* Resolve(const Json& v, ApplyContext& ctx)
{
    if (v.is_array() && v.size() == 2) return ctx.Local(v[0].get<int64_t>(), v[1].get<int64_t>());
    if (!v.is_object()) return nullptr;
    if (auto it = v.find("h"); it != v.end()) return ApplyContext::Handle((*it)[0].get<uint32_t>(), (*it)[1].get<uint32_t>());
    if (auto it = v.find("asset"); it != v.end()) return ctx.Asset(it->get_ref<const std::string&>());
    if (auto it = v.find("template"); it != v.end()) return ctx.Template(it->get_ref<const std::string&>());
    return nullptr;
}
} // namespace

std::string RefCodecBase::targetName() const
{
    if (const TypeInfo* t = TypeRegistry::Find(type_)) return t->name;
    return Demangle(type_);
}

bool RefCodecBase::Accepts(const TypeInfo& type) const
{
    if (anyComponent_) return type.kind == TypeKind::Component;
    const TypeInfo* target = TypeRegistry::Find(type_);
    return target && type.IsA(*target);
}

bool RefCodecBase::Prepare(const Json& in, Json& out, PrepareContext& ctx) const
{
    if (in.is_null()) {
        out = nullptr;
        return true;
    }
    const char* key = kind_ == RefKind::Asset ? "asset" : kind_ == RefKind::Template ? "template" : "ref";
    const char* what = kind_ == RefKind::Asset ? "path" : kind_ == RefKind::Template ? "path" : "id";
    if (!in.is_object() || in.size() != 1 || !in.contains(key) || !in[key].is_string()) {
        ctx.Error(std::string("expected {\"") + key + "\": \"" + what + "\"} or null for a " + typeName() + ", got " +
                  (in.is_object() ? in.dump(-1, ' ', false, Json::error_handler_t::replace) : DescribeJson(in)));
        return false;
    }
    const std::string& text = in[key].get_ref<const std::string&>();
    // Which targets fit is known from the registered class chain alone.
    if ((kind_ == RefKind::Component || kind_ == RefKind::Asset) && !anyComponent_ && !TypeRegistry::Find(type_)) {
        ctx.Error(typeName() + " cannot be set from data: " + targetName() + " is not a registered class");
        return false;
    }
    switch (kind_) {
    case RefKind::Asset: return ctx.AddAssetRef(*this, text, out);
    case RefKind::Template: return ctx.AddTemplateRef(text, out);
    default: ctx.AddObjectRef(*this, text, out); return true;
    }
}

void RefCodecBase::Apply(const Json& v, void* field, ApplyContext& ctx) const { Set(field, Resolve(v, ctx)); }

void RefCodecBase::Write(const void* field, Json& out, WriteContext& ctx) const { ctx.WriteRef(Get(field), out); }

} // namespace detail
} // namespace engine
