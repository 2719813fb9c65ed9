#include "engine/core/ProcessState.h"

#include <algorithm>

namespace engine {

namespace {
struct Holder {
    std::string name;
    ProcessState::Stage stage;
    ProcessState::ResetFn reset;
};
// Function-local, since holders register from static initialisers in any order.
std::vector<Holder>& Holders()
{
    static std::vector<Holder> holders;
    return holders;
}
} // namespace

bool ProcessState::Register(std::string_view name, Stage stage, ResetFn reset)
{
    auto& holders = Holders();
    if (!reset || std::any_of(holders.begin(), holders.end(), [&](const Holder& h) { return h.name == name; })) return true;
    holders.push_back({std::string(name), stage, reset});
    return true;
}

void ProcessState::ResetAll()
{
    // A copy: a reset may register a holder it reaches for the first time.
    const std::vector<Holder> holders = Holders();
    for (int32_t stage = 0; stage <= static_cast<int32_t>(Stage::Settings); ++stage)
        for (auto it = holders.rbegin(); it != holders.rend(); ++it)
            if (static_cast<int32_t>(it->stage) == stage) it->reset();
}

std::vector<std::string> ProcessState::Names()
{
    std::vector<std::string> names;
    for (const Holder& h : Holders()) names.push_back(h.name);
    return names;
}

} // namespace engine
