#include "app/WalkScript.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/query/WalkActions.h"
#include "engine/query/WalkQueries.h"

namespace app {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Splits one line: spaces separate tokens, "double quotes" keep spaces (\" and \\ escape),
// a [vector] keeps its spaces too, and a token starting with # ends the line.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        if (IsSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) t.text += line[i++];
                else t.text += c;
            }
            if (!closed) {
                error = "string is missing its closing quote";
                return false;
            }
        } else if (line[i] == '[') {
            const size_t close = line.find(']', i);
            if (close == std::string_view::npos) {
                error = "vector \"" + std::string(line.substr(i)) + "\" is missing its closing ]";
                return false;
            }
            t.text = std::string(line.substr(i, close + 1 - i));
            i = close + 1;
        } else {
            while (i < line.size() && !IsSpace(line[i])) t.text += line[i++];
        }
        out.push_back(std::move(t));
    }
    return true;
}

std::string Quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// Reads the tokens of one step in order; the first problem is kept for the error line.
class LineReader {
public:
    LineReader(const std::vector<Token>& tokens, std::string_view usage) : tokens_(tokens), usage_(usage) {}

    bool AtEnd() const { return next_ >= tokens_.size(); }
    const Token* Peek() const { return AtEnd() ? nullptr : &tokens_[next_]; }
    bool PeekIs(std::string_view word) const { return Peek() && !Peek()->quoted && Peek()->text == word; }

    bool Fail(std::string why)
    {
        if (error.empty()) error = std::move(why);
        return false;
    }
    bool Missing(std::string_view what) { return Fail("missing " + std::string(what) + " (" + std::string(usage_) + ")"); }

    bool Take(std::string_view what, Token& out)
    {
        if (AtEnd()) return Missing(what);
        out = tokens_[next_++];
        return true;
    }

    bool Number(std::string_view what, double min, double max, double& out)
    {
        Token t;
        if (!Take(what, t)) return false;
        std::string_view s = t.text;
        if (!s.empty() && s.front() == '+') s.remove_prefix(1);
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (t.quoted || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(out))
            return Fail(std::string(what) + ": " + Quoted(t.text) + " is not a number");
        if (out < min || out > max) {
            if (max == std::numeric_limits<double>::max())
                return Fail(std::string(what) + ": " + Short(out) + " must be at least " + Short(min));
            return Fail(std::string(what) + ": " + Short(out) + " is outside " + Short(min) + ".." + Short(max));
        }
        return true;
    }

    // Seconds of a step: a frame count comes from them, and a wait longer than a day is a typo.
    bool Duration(std::string_view what, double& out)
    {
        if (!Number(what, 0.0, std::numeric_limits<double>::max(), out)) return false;
        if (out > WalkScript::kMaxSeconds)
            return Fail(std::string(what) + ": " + Short(out) + " is more than " + Short(WalkScript::kMaxSeconds) + " (a day)");
        return true;
    }

    bool Whole(std::string_view what, int& out)
    {
        Token t;
        if (!Take(what, t)) return false;
        const std::string_view s = t.text;
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (t.quoted || ec != std::errc() || p != s.data() + s.size() || out < 0)
            return Fail(std::string(what) + ": " + Quoted(t.text) + " is not a whole number (0 or more)");
        return true;
    }

    // The next token's text, whatever it is.
    bool Text(std::string_view what, std::string& out)
    {
        Token t;
        if (!Take(what, t)) return false;
        out = std::move(t.text);
        return true;
    }

    // A screen position: fractions of the screen, or "@Path/To/Object" into `object` (the
    // object's screen position, looked up when the step runs).
    bool Position(engine::Vector2& out, std::string& object)
    {
        if (Peek() && Peek()->text.starts_with('@')) {
            Token t;
            Take("position", t);
            object = t.text.substr(1);
            if (object.empty()) return Fail("\"@\" needs an object path, e.g. @Room/Door");
            out = {};
            return true;
        }
        double x = 0.0, y = 0.0;
        if (!Number("x", 0.0, 1.0, x) || !Number("y", 0.0, 1.0, y)) return false;
        out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }

    // A pinch distance: "<n>px" in pixels, or a plain number as a fraction of the screen height.
    bool Distance(std::string_view what, double& out, bool& pixels)
    {
        Token t;
        if (!Take(what, t)) return false;
        std::string_view s = t.text;
        pixels = s.ends_with("px");
        if (pixels) s.remove_suffix(2);
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        if (t.quoted || s.empty() || ec != std::errc() || p != s.data() + s.size() || !std::isfinite(out) || out < 0.0)
            return Fail(std::string(what) + ": " + Quoted(t.text) +
                        " is not a distance (a fraction of the screen height such as 0.2, or pixels such as 150px)");
        return true;
    }

    bool End()
    {
        if (AtEnd()) return true;
        return Fail("unexpected " + Quoted(tokens_[next_].text) + " (" + std::string(usage_) + ")");
    }

    std::string error;

private:
    // Six significant digits: 1.5, 86400, 1e+300.
    static std::string Short(double v)
    {
        std::ostringstream s;
        s << v;
        return s.str();
    }

    const std::vector<Token>& tokens_;
    std::string_view usage_;
    size_t next_ = 1; // token 0 is the step's name
};

bool ParseCondition(LineReader& r, bool allowTimeout, WalkCondition& c)
{
    Token query;
    if (!r.Take("query", query)) return false;
    bool takesArgument = false;
    // Quotes let a query name objects with spaces: "object:Camera Rig.CameraRigSetup.anchorFound".
    if (!engine::WalkQueries::Knows(query.text, takesArgument))
        return r.Fail("unknown query " + Quoted(query.text));
    c.query = query.text;
    if (takesArgument) {
        Token arg;
        if (!r.Take("the text for " + query.text, arg)) return false;
        c.argument = arg.text;
        c.hasArgument = true;
    }
    // A bare query means "is true": `wait-until log.contains "ready"`.
    if (r.AtEnd() || (allowTimeout && r.PeekIs("timeout"))) {
        c.op = CompareOp::Equal;
        c.expected = WalkValue::Bool(true);
    } else {
        Token op, value;
        r.Take("comparison", op);
        if (op.quoted || !ParseCompareOp(op.text, c.op))
            return r.Fail("unknown comparison " + Quoted(op.text) + " (use ==, !=, <, <=, >, >=, contains)");
        if (!r.Take("value to compare with", value)) return false;
        std::string why;
        if (!WalkValue::ParseLiteral(value.text, value.quoted, c.expected, why)) return r.Fail(why);
        const bool ordered = c.op != CompareOp::Equal && c.op != CompareOp::NotEqual && c.op != CompareOp::Contains;
        if (ordered && c.expected.kind != WalkValue::Kind::Number)
            return r.Fail(Quoted(CompareOpName(c.op)) + " needs a number, not " + Quoted(value.text));
    }
    if (allowTimeout && r.PeekIs("timeout")) {
        Token word;
        r.Take("timeout", word);
        if (!r.Duration("timeout", c.timeout)) return false;
    }
    return r.End();
}

bool ParseStep(const std::vector<Token>& tokens, WalkStep& s, std::string& error)
{
    using K = WalkStep::Kind;
    const std::string& name = tokens[0].text;
    auto run = [&](K kind, std::string_view usage, auto&& body) {
        s.kind = kind;
        LineReader r(tokens, usage);
        const bool ok = body(r) && r.End();
        if (!ok) error = name + ": " + r.error;
        return ok;
    };
    if (tokens[0].quoted) {
        error = "a step starts with its name, not a string";
        return false;
    }
    if (name == "wait")
        return run(K::Wait, "wait <seconds>", [&](LineReader& r) { return r.Duration("seconds", s.seconds); });
    if (name == "wait-frames")
        return run(K::WaitFrames, "wait-frames <n>", [&](LineReader& r) { return r.Whole("frames", s.frames); });
    if (name == "wait-until")
        return run(K::WaitUntil, "wait-until <query> <op> <value> [timeout <seconds>]",
                   [&](LineReader& r) { return ParseCondition(r, true, s.condition); });
    if (name == "expect")
        return run(K::Expect, "expect <query> <op> <value>", [&](LineReader& r) { return ParseCondition(r, false, s.condition); });
    if (name == "key")
        return run(K::Key, "key <name> [down|up|press]", [&](LineReader& r) {
            Token key;
            if (!r.Take("key name", key)) return false;
            s.key = engine::KeyCodeFromName(key.text);
            if (s.key == engine::KeyCode::None) return r.Fail("unknown key " + Quoted(key.text));
            if (r.AtEnd()) return true;
            Token action;
            r.Take("action", action);
            if (action.text == "press") s.keyAction = WalkStep::KeyAction::Press;
            else if (action.text == "down") s.keyAction = WalkStep::KeyAction::Down;
            else if (action.text == "up") s.keyAction = WalkStep::KeyAction::Up;
            else return r.Fail("unknown key action " + Quoted(action.text) + " (use down, up or press)");
            return true;
        });
    if (name == "touch")
        return run(K::Touch, "touch <down|move|up> <id> <x> <y>", [&](LineReader& r) {
            Token phase;
            if (!r.Take("phase", phase)) return false;
            if (phase.text == "down") s.phase = engine::TouchPhase::Began;
            else if (phase.text == "move") s.phase = engine::TouchPhase::Moved;
            else if (phase.text == "up") s.phase = engine::TouchPhase::Ended;
            else return r.Fail("unknown touch phase " + Quoted(phase.text) + " (use down, move or up)");
            return r.Whole("finger id", s.fingerId) && r.Position(s.from, s.fromObject);
        });
    if (name == "tap")
        return run(K::Tap, "tap <x> <y>", [&](LineReader& r) { return r.Position(s.from, s.fromObject); });
    if (name == "drag")
        return run(K::Drag, "drag <x1> <y1> <x2> <y2> <seconds>", [&](LineReader& r) {
            return r.Position(s.from, s.fromObject) && r.Position(s.to, s.toObject) &&
                   r.Duration("seconds", s.seconds);
        });
    if (name == "hold")
        return run(K::Hold, "hold <x> <y> <seconds>", [&](LineReader& r) {
            return r.Position(s.from, s.fromObject) && r.Duration("seconds", s.seconds);
        });
    if (name == "pinch")
        return run(K::Pinch, "pinch <x> <y> <from-distance> <to-distance> <seconds>", [&](LineReader& r) {
            return r.Position(s.from, s.fromObject) && r.Distance("from-distance", s.fromDistance, s.fromDistancePixels) &&
                   r.Distance("to-distance", s.toDistance, s.toDistancePixels) &&
                   r.Duration("seconds", s.seconds);
        });
    if (name == "multitap")
        return run(K::Multitap, "multitap <n> <x> <y>", [&](LineReader& r) {
            if (!r.Whole("fingers", s.count)) return false;
            if (s.count < 1 || s.count > 10) return r.Fail("fingers: " + std::to_string(s.count) + " is outside 1..10");
            return r.Position(s.from, s.fromObject);
        });
    if (name == "mouse")
        return run(K::Mouse, "mouse <x> <y>", [&](LineReader& r) { return r.Position(s.from, s.fromObject); });
    if (name == "load-scene")
        return run(K::LoadScene, "load-scene <name|index> [additive]", [&](LineReader& r) {
            if (!r.Text("scene name or build index", s.scene)) return false;
            if (r.PeekIs("additive")) {
                Token word;
                r.Take("additive", word);
                s.additive = true;
            }
            return true;
        });
    if (name == "click")
        return run(K::Click, "click <object path>", [&](LineReader& r) { return r.Text("object path", s.objectPath); });
    if (name == "log") {
        s.kind = K::Log;
        for (size_t i = 1; i < tokens.size(); ++i) s.message += (i > 1 ? " " : "") + tokens[i].text;
        return true;
    }
    if (name == "store")
        return run(K::Store, "store <int|float> <key> <value>", [&](LineReader& r) {
            Token type;
            if (!r.Take("int or float", type)) return false;
            if (type.text != "int" && type.text != "float") return r.Fail("unknown value type " + Quoted(type.text) + " (use int or float)");
            s.storeFloat = type.text == "float";
            if (!r.Text("key", s.storeKey)) return false;
            const double lo = s.storeFloat ? -std::numeric_limits<double>::max() : std::numeric_limits<int>::min();
            const double hi = s.storeFloat ? std::numeric_limits<double>::max() : std::numeric_limits<int>::max();
            if (!r.Number("value", lo, hi, s.storeValue)) return false;
            if (!s.storeFloat && s.storeValue != static_cast<double>(static_cast<long long>(s.storeValue)))
                return r.Fail("an int value must be a whole number");
            return true;
        });
    if (name == "do")
        return run(K::Do, "do <action>", [&](LineReader& r) {
            if (!r.Text("action", s.action)) return false;
            if (engine::WalkActions::Knows(s.action)) return true;
            std::string known;
            for (const std::string& n : engine::WalkActions::Names()) known += (known.empty() ? "" : ", ") + n;
            return r.Fail("unknown action " + Quoted(s.action) + " (actions: " + (known.empty() ? "none" : known) + ")");
        });
    if (name == "camera-pose")
        return run(K::CameraPose, "camera-pose <x> <y> <z> <yaw> <pitch>", [&](LineReader& r) {
            constexpr double kFar = 1.0e5; // metres; beyond that it is a typo, not a place
            double x = 0, y = 0, z = 0;
            if (!r.Number("x", -kFar, kFar, x) || !r.Number("y", -kFar, kFar, y) || !r.Number("z", -kFar, kFar, z) ||
                !r.Number("yaw", -360.0, 360.0, s.poseYaw) || !r.Number("pitch", -90.0, 90.0, s.posePitch))
                return false;
            s.posePosition = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
            return true;
        });
    if (name == "screenshot")
        return run(K::Screenshot, "screenshot <file>", [&](LineReader& r) { return r.Text("file", s.message); });
    error = "unknown step " + Quoted(name);
    return false;
}

std::string_view TrimLine(std::string_view s)
{
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

} // namespace

bool WalkScript::Parse(std::string_view text, const std::string& fileName, std::vector<WalkStep>& steps,
                       std::string& error)
{
    steps.clear();
    int lineNumber = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;

        std::vector<Token> tokens;
        std::string why;
        WalkStep step;
        if (Tokenize(line, tokens, why) && !tokens.empty()) {
            step.line = lineNumber;
            step.text = std::string(TrimLine(line));
            if (ParseStep(tokens, step, why)) {
                steps.push_back(std::move(step));
                continue;
            }
        }
        if (!why.empty()) {
            error = fileName + ":" + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    return true;
}

} // namespace app
