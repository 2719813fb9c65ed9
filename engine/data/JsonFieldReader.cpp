#include "engine/data/JsonFieldReader.h"

#include "engine/core/Log.h"

namespace engine {

JsonFieldReader::JsonFieldReader(std::string file, std::string where, const Json& entry) : entry_(entry)
{
    ctx_.file = std::move(file);
    ctx_.where = std::move(where);
}

void JsonFieldReader::Error(std::string_view field, std::string_view reason) const
{
    ctx_.ResetField(field);
    ctx_.Error(reason);
}

const JsonFieldReader::Json* JsonFieldReader::Get(const char* key)
{
    seen_.insert(key);
    if (!entry_.is_object()) return nullptr;
    auto it = entry_.find(key);
    return it == entry_.end() ? nullptr : &*it;
}

// Strings and booleans go through the scene data's own codecs, so their faults read alike.
template <class T> bool JsonFieldReader::Read(const char* key, T& out)
{
    const Json* v = Get(key);
    if (!v) return false;
    ctx_.ResetField(key);
    Json canonical;
    if (!CodecFor<T>()->Prepare(*v, canonical, ctx_)) return false;
    ApplyContext apply;
    CodecFor<T>()->Apply(canonical, &out, apply);
    return true;
}

bool JsonFieldReader::String(const char* key, std::string& out) { return Read(key, out); }
bool JsonFieldReader::Bool(const char* key, bool& out) { return Read(key, out); }

bool JsonFieldReader::Number(const char* key, float& out, float lo, float hi)
{
    const Json* v = Get(key);
    if (!v) return false;
    if (!v->is_number()) return Error(key, "expected a number, got " + DescribeJson(*v)), false;
    const double d = v->get<double>();
    if (!(d >= lo && d <= hi))
        return Error(key, "expected a number from " + Log::Concat(lo) + " to " + Log::Concat(hi) + ", got " + v->dump()), false;
    out = static_cast<float>(d);
    return true;
}

const JsonFieldReader::Json* JsonFieldReader::List(const char* key)
{
    const Json* v = Get(key);
    if (v && !v->is_array()) return Error(key, "expected a list, got " + DescribeJson(*v)), nullptr;
    return v;
}

void JsonFieldReader::RejectUnknown() const
{
    if (!entry_.is_object()) return;
    for (auto it = entry_.begin(); it != entry_.end(); ++it)
        if (!seen_.count(it.key())) Error(it.key(), "unknown field");
}

} // namespace engine
