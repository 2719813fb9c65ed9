#include "engine/query/WalkActions.h"

#include <map>

namespace engine {

namespace {
// Code wiring, filled before main by the registering files; it holds no run's state.
std::map<std::string, WalkActionFn, std::less<>>& Table()
{
    static std::map<std::string, WalkActionFn, std::less<>> table;
    return table;
}
} // namespace

void WalkActions::Register(std::string name, WalkActionFn fn) { Table()[std::move(name)] = std::move(fn); }

bool WalkActions::Knows(std::string_view name) { return Table().find(name) != Table().end(); }

std::string WalkActions::Run(std::string_view name)
{
    const auto it = Table().find(name);
    if (it == Table().end() || !it->second) return "unknown action \"" + std::string(name) + "\"";
    return it->second();
}

std::vector<std::string> WalkActions::Names()
{
    std::vector<std::string> out;
    for (const auto& [name, fn] : Table()) out.push_back(name);
    return out;
}

} // namespace engine
