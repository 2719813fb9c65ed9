#pragma once
// What a walkthrough may ask the game to do with "do <action>": the handful of developer
// shortcuts a debug menu offers (change world, skip a play space), for flows a scripted player
// would otherwise need minutes of play to reach. Game code registers them; the engine only
// looks them up, so a misspelt action fails when the script is read.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Runs the action; an empty result means it was done, anything else says why it was not.
using WalkActionFn = std::function<std::string()>;

class WalkActions {
public:
    // A later registration of the same name replaces the earlier one.
    static void Register(std::string name, WalkActionFn fn);
    static bool Knows(std::string_view name);
    static std::string Run(std::string_view name);
    // Every registered name, sorted (for the "unknown action" message).
    static std::vector<std::string> Names();
};

} // namespace engine
