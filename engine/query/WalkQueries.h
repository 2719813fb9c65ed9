#pragma once
// The registry of what walkthroughs can read. The engine registers its own queries (scenes,
// objects' fields, the store, audio); game code adds its keys ("playspace.current") here.

#include <functional>
#include <string>
#include <string_view>

#include "engine/query/WalkValue.h"

namespace engine {

// What a query read: a value, or the reason there is none ("no object \"A/B\"").
struct QueryResult {
    bool found = false;
    WalkValue value;
    std::string failure;

    static QueryResult Of(WalkValue v) { return {true, std::move(v), {}}; }
    static QueryResult Fail(std::string why) { return {false, {}, std::move(why)}; }
};

// `rest` is what follows a prefix key ("Spinner.DemoSpinner.turns" for "object:"), empty for
// an exact key; `argument` is the extra token of queries that take one (log.contains "text").
using QueryFn = std::function<QueryResult(std::string_view rest, std::string_view argument)>;

// The table of everything a walkthrough can read. Game code adds its own keys (e.g.
// "playspace.current") without the player knowing about them.
class WalkQueries {
public:
    // A key ending in ':' or '.' is a prefix ("object:"); any other key must match exactly.
    // A later registration of the same key replaces the earlier one.
    static void Register(std::string key, QueryFn fn, bool takesArgument = false);

    // Looks a query up once, when the script is parsed, so a typo fails before the first frame.
    static bool Knows(std::string_view query, bool& takesArgument);
    static QueryResult Evaluate(std::string_view query, std::string_view argument);
};

} // namespace engine
