// The core asks the registry for type names through a hook, as the registry sits above it.

#include "engine/core/Component.h"
#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {
const bool typeNamesInstalled = [] {
    Component::registeredTypeName = [](const std::type_info& type) -> const std::string* {
        const TypeInfo* t = TypeRegistry::Find(type);
        return t ? &t->name : nullptr;
    };
    return true;
}();
} // namespace
} // namespace engine
