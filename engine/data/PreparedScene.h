#pragma once
// The compact plan a scene or template file is checked into: objects in pre-order with parent
// indices, components with their canonical field values, references as indices. Building from
// a plan does no parsing and cannot fail. An asset file is checked the same way.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

struct ComponentType;
using TypeInfo = ComponentType;
struct FieldInfo;

struct PlanField {
    const FieldInfo* field = nullptr;
    nlohmann::json value; // canonical form
};

struct PlanComponent {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    int32_t refBase = 0; // added to object indices of this component's references
    std::shared_ptr<const std::vector<PlanField>> fields;
};

struct PlanObject {
    std::string name;
    std::string tag = "Untagged";
    int32_t layer = 0;
    bool active = true;
    int32_t parent = -1; // index into objects; -1 for a root
    Vector3 position = Vector3::zero;
    Quaternion rotation = Quaternion::identity;
    Vector3 scale = Vector3::one;
    uint32_t firstComponent = 0; // into components
    uint32_t componentCount = 0;
};

struct PreparedScene {
    std::string name;
    std::string path;
    std::vector<PlanObject> objects;       // pre-order: a parent always comes before its children
    std::vector<PlanComponent> components; // grouped by object, in object order
    size_t errorCount = 0;                 // errors reported while preparing this file
};

// An asset file checked into its type and canonical field values.
struct PreparedAsset {
    std::string path;
    std::string name;
    const TypeInfo* type = nullptr;
    std::vector<std::pair<const FieldInfo*, nlohmann::json>> fields;
};

} // namespace engine
