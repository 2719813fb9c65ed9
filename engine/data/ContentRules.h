#pragma once
// Rules about content that one field's type cannot state (two fields judged together, a value
// that parses but cannot work), registered beside the component they judge and run by the
// content validator on every file it prepares.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/PreparedScene.h"

namespace engine {

class ContentRules {
public:
    struct Finding {
        bool error = true; // false: a warning, which does not fail the content
        std::string field;
        std::string text;
    };
    using Rule = std::function<void(const PlanComponent& component, std::vector<Finding>& out)>;
    // A rule that judges a component against the rest of its file (who refers to it, say).
    using PlanRule = std::function<void(const PreparedScene& plan, size_t component, std::vector<Finding>& out)>;

    // Rules for components of the registered type `typeName` (derived types included).
    static void Register(std::string typeName, Rule rule);
    static void RegisterInPlan(std::string typeName, PlanRule rule);
    // Runs every rule on every component of `plan`; logs each finding as one line naming the
    // file, object, component and field. Returns the number of errors.
    static int Check(const PreparedScene& plan);

    // The canonical value of a field the file gives, or null when it leaves it at its default.
    static const nlohmann::json* Field(const PlanComponent& component, std::string_view field);
    // The index in `plan.components` of the component a canonical reference of `from` names;
    // -1 for a reference to nothing, to an object or a transform, or out of the file.
    static int64_t ReferencedComponent(const PreparedScene& plan, const PlanComponent& from, const nlohmann::json& ref);
    // A number field, or `fallback` when the file does not give it.
    static double Number(const PlanComponent& component, std::string_view field, double fallback);
};

} // namespace engine
