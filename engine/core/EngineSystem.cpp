#include "engine/core/EngineSystem.h"

#include <algorithm>

namespace engine {

void EngineSystem::Add(EngineSystem* system)
{
    if (!system || std::find(systems_.begin(), systems_.end(), system) != systems_.end()) return;
    const auto at = std::upper_bound(systems_.begin(), systems_.end(), system,
                                     [](const EngineSystem* a, const EngineSystem* b) { return a->slot() < b->slot(); });
    systems_.insert(at, system);
}

void EngineSystem::Remove(EngineSystem* system) { std::erase(systems_, system); }

} // namespace engine
