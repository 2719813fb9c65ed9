#include "app/CommandLine.h"

#include <charconv>
#include <functional>
#include <limits>
#include <string_view>

namespace app {

namespace {

// Value flags get the text after the flag (or after '='); a false return names the problem.
using Apply = std::function<bool(RunOptions&, const std::string& value, std::string& why)>;

struct Flag {
    const char* name;
    const char* value; // nullptr for switches
    const char* help;
    Apply apply;
};

template <class T>
bool ParseWhole(const std::string& s, T max, T& out)
{
    if (s.empty() || s.front() == '-' || s.front() == '+') return false;
    unsigned long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v > static_cast<unsigned long long>(max)) return false;
    out = static_cast<T>(v);
    return true;
}

// "WxH" in pixels; both sides from 100 to 8192, which every GL driver we ship on can draw.
bool WindowSize(const std::string& value, RunOptions& o)
{
    const size_t x = value.find_first_of("xX");
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!ParseWhole(value.substr(0, x), 8192, w) || !ParseWhole(value.substr(x + 1), 8192, h)) return false;
    if (w < 100 || h < 100) return false;
    o.windowWidth = w;
    o.windowHeight = h;
    return true;
}

bool NonEmpty(const std::string& value, std::string& out, std::string& why)
{
    if (value.empty()) {
        why = "needs a value";
        return false;
    }
    out = value;
    return true;
}

const std::vector<Flag>& Flags()
{
    static const std::vector<Flag> flags = {
        {"--help", nullptr, "list the options and exit", nullptr},
        {"--headless", nullptr, "no window (offscreen GL only for pictures or --draw); fixed 1/60 s frames, repeatable",
         [](RunOptions& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--draw", nullptr, "headless runs draw every frame offscreen (to measure rendered frames with --stats)",
         [](RunOptions& o, const std::string&, std::string&) { return o.draw = true; }},
        {"--frames", "N", "stop after N frames",
         [](RunOptions& o, const std::string& v, std::string& why) {
             if (ParseWhole(v, std::numeric_limits<int>::max(), o.frames)) return true;
             why = "expects a whole number of frames (0 or more), not \"" + v + "\"";
             return false;
         }},
        {"--seed", "N", "seed of the random stream (headless runs default to 1)",
         [](RunOptions& o, const std::string& v, std::string& why) {
             uint32_t seed = 0;
             if (ParseWhole(v, std::numeric_limits<uint32_t>::max(), seed)) {
                 o.seed = seed;
                 return true;
             }
             why = "expects a whole number from 0 to 4294967295, not \"" + v + "\"";
             return false;
         }},
        {"--scene", "NAME|INDEX", "start in this scene of the build list instead of build index 0",
         [](RunOptions& o, const std::string& v, std::string& why) { return NonEmpty(v, o.scene, why); }},
        {"--walkthrough", "FILE", "play a scripted walkthrough (implies --headless)",
         [](RunOptions& o, const std::string& v, std::string& why) { return NonEmpty(v, o.walkthrough, why); }},
        {"--data-dir", "DIR", "user data folder for saves and threshold.log (default ~/.local/share/threshold)",
         [](RunOptions& o, const std::string& v, std::string& why) { return NonEmpty(v, o.dataDir, why); }},
        {"--content", "DIR", "content folder (default: the source tree's content/)",
         [](RunOptions& o, const std::string& v, std::string& why) { return NonEmpty(v, o.contentDir, why); }},
        {"--stats", nullptr, "print frame times, the renderer's share, scene changes, memory and when scenes first drew",
         [](RunOptions& o, const std::string&, std::string&) { return o.stats = true; }},
        {"--log-level", "LEVEL", "console log level: info, warning, error or none",
         [](RunOptions& o, const std::string& v, std::string& why) {
             engine::LogLevel level;
             if (engine::Log::ParseLevel(v, level)) {
                 o.logLevel = level;
                 return true;
             }
             why = "expects info, warning, error or none, not \"" + v + "\"";
             return false;
         }},
        {"--screenshot", "FILE", "write a PNG of the last frame (needs the renderer)",
         [](RunOptions& o, const std::string& v, std::string& why) { return NonEmpty(v, o.screenshot, why); }},
        {"--window-size", "WxH", "window (or picture) size in pixels, e.g. 360x640; default 1280x720",
         [](RunOptions& o, const std::string& v, std::string& why) {
             if (WindowSize(v, o)) return true;
             why = "expects WIDTHxHEIGHT, each 100 to 8192 pixels, not \"" + v + "\"";
             return false;
         }},
    };
    return flags;
}

} // namespace

CommandLine::Outcome CommandLine::Parse(const std::vector<std::string>& args, RunOptions& options, std::string& error)
{
    options = RunOptions{};
    bool help = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t eq = arg.find('=');
        const std::string name = arg.starts_with("--") ? arg.substr(0, eq) : arg;
        const Flag* flag = nullptr;
        for (const Flag& f : Flags())
            if (name == f.name) flag = &f;
        if (!flag) {
            error = arg.starts_with("-") ? "unknown option \"" + name + "\"" : "unexpected argument \"" + arg + "\"";
            return Outcome::Error;
        }
        if (!flag->value) {
            if (eq != std::string::npos) {
                error = name + " takes no value";
                return Outcome::Error;
            }
            if (!flag->apply) help = true;
            else flag->apply(options, {}, error);
            continue;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            value = args[++i];
        } else {
            error = name + " needs a value (" + name + " " + flag->value + ")";
            return Outcome::Error;
        }
        std::string why;
        if (!flag->apply(options, value, why)) {
            error = name + " " + why;
            return Outcome::Error;
        }
    }
    return help ? Outcome::Help : Outcome::Run;
}

std::string CommandLine::Usage()
{
    std::string s = "usage: threshold [options]\n";
    for (const Flag& f : Flags()) {
        std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
        if (left.size() < 25) left.resize(25, ' ');
        else left += ' ';
        s += left + f.help + "\n";
    }
    return s;
}

} // namespace app
