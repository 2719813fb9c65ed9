#include "engine/data/TypeRegistry.h"

#include <unordered_map>

namespace engine {

namespace {
struct Tables {
    std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> byType;
    std::unordered_map<std::string, ComponentType*> byName;
};
Tables& T()
{
    static Tables t;
    return t;
}
} // namespace

const ComponentType* TypeRegistry::Find(const std::type_info& type)
{
    auto it = T().byType.find(type);
    return it == T().byType.end() ? nullptr : it->second.get();
}

const ComponentType* TypeRegistry::FindByName(std::string_view name)
{
    auto it = T().byName.find(std::string(name));
    return it == T().byName.end() ? nullptr : it->second;
}

void TypeRegistry::Register(const std::type_info& type, ComponentType info)
{
    auto p = std::make_unique<ComponentType>(std::move(info));
    T().byName[p->name] = p.get();
    T().byType[type] = std::move(p);
}

} // namespace engine
