#pragma once
// The values walkthroughs compare, and the comparison rules.

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

enum class CompareOp { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual, Contains };

// "==", "!=", "<", "<=", ">", ">=", "contains"; false for anything else.
bool ParseCompareOp(std::string_view text, CompareOp& out);
std::string_view CompareOpName(CompareOp op);

// A value a walkthrough compares: what a query reads from the game, or what a step expects.
// `raw` keeps the literal as written, so a bare word can still match a string the game reports.
struct WalkValue {
    enum class Kind { None, Bool, Number, String, Vector };

    Kind kind = Kind::None;
    bool boolean = false;
    double number = 0.0;
    std::string text;
    std::vector<double> vector;
    std::string raw;

    static WalkValue None() { return {}; }
    static WalkValue Bool(bool b);
    static WalkValue Number(double n);
    static WalkValue String(std::string s);
    static WalkValue Vector(std::vector<double> v);

    // A literal from a script: true/false, null/none, a number, [1,2,3], or a string (quoted
    // strings are always strings). False with a reason for a malformed vector.
    static bool ParseLiteral(std::string_view token, bool quoted, WalkValue& out, std::string& error);
    // Field values as the registry reports them; lists of numbers read as vectors and
    // anything structured falls back to its JSON text.
    static WalkValue FromJson(const nlohmann::json& value);

    // How a failure report shows the value: strings quoted, numbers short, none as "none".
    std::string ToString() const;
};

// Numbers and vector components match within 1e-4, relative or absolute. Ordering needs two
// numbers; `contains` looks for a substring or a vector component.
bool Compare(const WalkValue& seen, CompareOp op, const WalkValue& expected);

} // namespace engine
