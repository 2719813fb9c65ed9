#pragma once
// The registry of component, data-asset and record types and their fields. One registration
// beside each class (ENGINE_FIELDS) serves scene loading, walkthrough queries and the
// content validator.
//
// (Minimal core: the field machinery is filled in by engine/data.)

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace engine {

class Component;

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
};

class TypeRegistry {
public:
    static const ComponentType* Find(const std::type_info& type);
    static const ComponentType* FindByName(std::string_view name);
    static void Register(const std::type_info& type, ComponentType info);
};

} // namespace engine
