#pragma once
// Reads the fields of one entry of a data file that is not scene data (sound groups, animator
// controllers), with the scene loader's wording: every fault is one line
// "<file>: <where> field "<field>": <reason>", the field keeps its default, and fields nobody
// asked for are reported, as they are typos more often than not.

#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/data/FieldCodec.h"

namespace engine {

class JsonFieldReader {
public:
    using Json = nlohmann::json;

    JsonFieldReader(std::string file, std::string where, const Json& entry);

    const std::string& where() const { return ctx_.where; }
    // An empty field reports against the entry itself.
    void Error(std::string_view field, std::string_view reason) const;

    // The field's value, or nullptr when absent; either way the field counts as read.
    const Json* Get(const char* key);
    // True when the field is present and of the right kind; a wrong kind is reported.
    bool String(const char* key, std::string& out);
    bool Bool(const char* key, bool& out);
    bool Number(const char* key, float& out, float lo = -1e9f, float hi = 1e9f);
    // The field when it is a list; nullptr when absent or (reported) not a list.
    const Json* List(const char* key);

    void RejectUnknown() const;

private:
    template <class T> bool Read(const char* key, T& out);

    const Json& entry_;
    mutable PrepareContext ctx_;
    std::set<std::string, std::less<>> seen_;
};

} // namespace engine
