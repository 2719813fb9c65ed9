#include "engine/query/WalkValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
constexpr double kTolerance = 1e-4;

bool NearlyEqual(double a, double b)
{
    return std::fabs(a - b) <= kTolerance * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// Whole-token numbers only: "3abc" is a word, not a three.
bool ParseNumber(std::string_view s, double& out)
{
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string FormatNumber(double n)
{
    std::ostringstream s;
    s.precision(7);
    s << n;
    return s.str();
}

// The text a string-valued query is compared with: a bare `1` or `true` in a script may
// well be meant as the name the game reports.
const std::string& TextOf(const WalkValue& v) { return v.kind == WalkValue::Kind::String ? v.text : v.raw; }
} // namespace

bool ParseCompareOp(std::string_view t, CompareOp& out)
{
    if (t == "==") out = CompareOp::Equal;
    else if (t == "!=") out = CompareOp::NotEqual;
    else if (t == "<") out = CompareOp::Less;
    else if (t == "<=") out = CompareOp::LessEqual;
    else if (t == ">") out = CompareOp::Greater;
    else if (t == ">=") out = CompareOp::GreaterEqual;
    else if (t == "contains") out = CompareOp::Contains;
    else return false;
    return true;
}

std::string_view CompareOpName(CompareOp op)
{
    switch (op) {
    case CompareOp::Equal: return "==";
    case CompareOp::NotEqual: return "!=";
    case CompareOp::Less: return "<";
    case CompareOp::LessEqual: return "<=";
    case CompareOp::Greater: return ">";
    case CompareOp::GreaterEqual: return ">=";
    case CompareOp::Contains: return "contains";
    }
    return "?";
}

WalkValue WalkValue::Bool(bool b)
{
    WalkValue v;
    v.kind = Kind::Bool;
    v.boolean = b;
    v.raw = b ? "true" : "false";
    return v;
}

WalkValue WalkValue::Number(double n)
{
    WalkValue v;
    v.kind = Kind::Number;
    v.number = n;
    v.raw = FormatNumber(n);
    return v;
}

WalkValue WalkValue::String(std::string s)
{
    WalkValue v;
    v.kind = Kind::String;
    v.raw = s;
    v.text = std::move(s);
    return v;
}

WalkValue WalkValue::Vector(std::vector<double> values)
{
    WalkValue v;
    v.kind = Kind::Vector;
    v.vector = std::move(values);
    v.raw = v.ToString();
    return v;
}

bool WalkValue::ParseLiteral(std::string_view token, bool quoted, WalkValue& out, std::string& error)
{
    if (quoted) {
        out = String(std::string(token));
        return true;
    }
    if (token == "true" || token == "false") {
        out = Bool(token == "true");
    } else if (token == "null" || token == "none") {
        out = None();
    } else if (!token.empty() && token.front() == '[') {
        if (token.back() != ']') {
            error = "vector \"" + std::string(token) + "\" is missing its closing ]";
            return false;
        }
        std::vector<double> values;
        std::string_view body = Trim(token.substr(1, token.size() - 2));
        while (!body.empty()) {
            const size_t comma = body.find(',');
            const std::string_view part = Trim(body.substr(0, comma));
            double n = 0.0;
            if (!ParseNumber(part, n)) {
                error = "vector \"" + std::string(token) + "\": \"" + std::string(part) + "\" is not a number";
                return false;
            }
            values.push_back(n);
            if (comma == std::string_view::npos) break;
            body = body.substr(comma + 1);
            if (Trim(body).empty()) {
                error = "vector \"" + std::string(token) + "\" ends with a comma";
                return false;
            }
        }
        out = Vector(std::move(values));
    } else if (double n = 0.0; ParseNumber(token, n)) {
        out = Number(n);
    } else {
        out = String(std::string(token));
    }
    out.raw = std::string(token);
    return true;
}

WalkValue WalkValue::FromJson(const nlohmann::json& j)
{
    if (j.is_null()) return None();
    if (j.is_boolean()) return Bool(j.get<bool>());
    if (j.is_number()) return Number(j.get<double>());
    if (j.is_string()) return String(j.get<std::string>());
    if (j.is_array() && std::all_of(j.begin(), j.end(), [](const nlohmann::json& e) { return e.is_number(); })) {
        std::vector<double> values;
        for (const auto& e : j) values.push_back(e.get<double>());
        return Vector(std::move(values));
    }
    return String(j.dump());
}

std::string WalkValue::ToString() const
{
    switch (kind) {
    case Kind::None: return "none";
    case Kind::Bool: return boolean ? "true" : "false";
    case Kind::Number: return FormatNumber(number);
    case Kind::String: return "\"" + text + "\"";
    case Kind::Vector: {
        std::string s = "[";
        for (size_t i = 0; i < vector.size(); ++i) s += (i ? ", " : "") + FormatNumber(vector[i]);
        return s + "]";
    }
    }
    return "?";
}

bool Compare(const WalkValue& seen, CompareOp op, const WalkValue& expected)
{
    using K = WalkValue::Kind;
    auto equal = [&] {
        if (seen.kind == K::String) return seen.text == TextOf(expected);
        if (seen.kind != expected.kind) return false;
        switch (seen.kind) {
        case K::None: return true;
        case K::Bool: return seen.boolean == expected.boolean;
        case K::Number: return NearlyEqual(seen.number, expected.number);
        case K::Vector:
            return seen.vector.size() == expected.vector.size() &&
                   std::equal(seen.vector.begin(), seen.vector.end(), expected.vector.begin(), NearlyEqual);
        case K::String: break;
        }
        return false;
    };
    switch (op) {
    case CompareOp::Equal: return equal();
    case CompareOp::NotEqual: return !equal();
    case CompareOp::Contains:
        if (seen.kind == K::String) return seen.text.find(TextOf(expected)) != std::string::npos;
        if (seen.kind == K::Vector && expected.kind == K::Number)
            return std::any_of(seen.vector.begin(), seen.vector.end(),
                               [&](double c) { return NearlyEqual(c, expected.number); });
        return false;
    default: break;
    }
    if (seen.kind != K::Number || expected.kind != K::Number) return false;
    const double a = seen.number, b = expected.number;
    const bool same = NearlyEqual(a, b);
    switch (op) {
    case CompareOp::Less: return a < b && !same;
    case CompareOp::LessEqual: return a < b || same;
    case CompareOp::Greater: return a > b && !same;
    case CompareOp::GreaterEqual: return a > b || same;
    default: return false;
    }
}

} // namespace engine
