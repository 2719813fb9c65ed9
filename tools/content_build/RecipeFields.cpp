#include "tools/content_build/RecipeFields.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace contentbuild {

RecipeFields::RecipeFields(const nlohmann::json& object, std::string file, std::string objectName, BuildErrors& errors)
    : json_(object), file_(std::move(file)), objectName_(std::move(objectName)), errors_(errors), isObject_(object.is_object())
{
    if (!isObject_) errors_.Add(file_, objectName_, "", "must be an object");
}

void RecipeFields::Fault(std::string_view field, std::string_view message) { errors_.Add(file_, objectName_, field, message); }

const nlohmann::json* RecipeFields::Get(const char* field)
{
    known_.emplace_back(field);
    if (!isObject_) return nullptr;
    const auto it = json_.find(field);
    return it == json_.end() ? nullptr : &*it;
}

double RecipeFields::Number(const char* field, double fallback, double lo, double hi, bool required)
{
    const nlohmann::json* v = Get(field);
    if (!v) {
        if (required && isObject_) Fault(field, "is required");
        return fallback;
    }
    std::ostringstream range;
    range << "must be a number from " << lo << " to " << hi;
    if (!v->is_number()) {
        Fault(field, range.str());
        return fallback;
    }
    const double d = v->get<double>();
    if (!std::isfinite(d) || d < lo || d > hi) {
        Fault(field, range.str());
        return fallback;
    }
    return d;
}

int RecipeFields::Integer(const char* field, int fallback, int lo, int hi, bool required)
{
    const nlohmann::json* v = Get(field);
    if (!v) {
        if (required && isObject_) Fault(field, "is required");
        return fallback;
    }
    if (!v->is_number_integer() || v->get<long long>() < lo || v->get<long long>() > hi) {
        Fault(field, "must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        return fallback;
    }
    return v->get<int>();
}

bool RecipeFields::Bool(const char* field, bool fallback)
{
    const nlohmann::json* v = Get(field);
    if (!v) return fallback;
    if (!v->is_boolean()) {
        Fault(field, "must be true or false");
        return fallback;
    }
    return v->get<bool>();
}

std::string RecipeFields::Choice(const char* field, std::initializer_list<const char*> choices)
{
    const nlohmann::json* v = Get(field);
    if (!v) return *choices.begin();
    if (v->is_string())
        for (const char* c : choices)
            if (v->get<std::string>() == c) return c;
    std::string list;
    for (const char* c : choices) list += (list.empty() ? "\"" : ", \"") + std::string(c) + "\"";
    Fault(field, "must be one of " + list);
    return *choices.begin();
}

bool RecipeFields::Color(const char* field, unsigned char rgba[4])
{
    const nlohmann::json* v = Get(field);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (v && v->is_string()) {
        const std::string s = v->get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            bool ok = true;
            unsigned char out[4] = {0, 0, 0, 255};
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                const int hi = hex(s[i]), lo = hex(s[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                else out[k] = static_cast<unsigned char>(hi * 16 + lo);
            }
            if (ok) {
                std::copy(out, out + 4, rgba);
                return true;
            }
        }
    }
    if (isObject_) Fault(field, v ? "must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"" : "is required");
    return false;
}

void RecipeFields::RejectUnknown()
{
    if (!isObject_) return;
    for (const auto& [key, unused] : json_.items()) {
        (void)unused;
        if (std::find(known_.begin(), known_.end(), key) == known_.end()) Fault(key, "unknown field");
    }
}

namespace {

bool ValidName(const std::string& name)
{
    if (name.empty() || name.size() > 64) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

} // namespace

void ForEachRecipe(const nlohmann::json& doc, const std::string& file, const char* listKey, const char* kind,
                   BuildErrors& errors, const std::function<void(RecipeFields&, const std::string& name, const nlohmann::json&)>& read)
{
    if (!doc.is_object() || !doc.contains(listKey) || !doc[listKey].is_object()) {
        errors.Add(file, "", listKey, std::string("must be an object of ") + kind + " name -> recipe");
        return;
    }
    for (const auto& [name, j] : doc[listKey].items()) {
        const std::string object = std::string(kind) + " \"" + name + "\"";
        if (!ValidName(name)) {
            errors.Add(file, object, "", std::string("a ") + kind + " name is lower-case letters, digits and '_' (it names the file)");
            continue;
        }
        RecipeFields f(j, file, object, errors);
        if (!f.IsObject()) continue;
        read(f, name, j);
        f.RejectUnknown();
    }
}

} // namespace contentbuild
