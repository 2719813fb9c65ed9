#include "engine/data/ContentRules.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"

namespace engine {

namespace {

struct Entry {
    std::string typeName;
    ContentRules::Rule rule;
    ContentRules::PlanRule planRule;
};

// Filled by static initialisers only, so never reset with the process state.
std::vector<Entry>& Entries()
{
    static std::vector<Entry> entries;
    return entries;
}

std::string ObjectPath(const PreparedScene& plan, int32_t index)
{
    std::string path;
    for (int32_t i = index; i >= 0 && static_cast<size_t>(i) < plan.objects.size(); i = plan.objects[static_cast<size_t>(i)].parent)
        path = path.empty() ? plan.objects[static_cast<size_t>(i)].name : plan.objects[static_cast<size_t>(i)].name + "/" + path;
    return path;
}

} // namespace

void ContentRules::Register(std::string typeName, Rule rule) { Entries().push_back({std::move(typeName), std::move(rule), {}}); }

void ContentRules::RegisterInPlan(std::string typeName, PlanRule rule)
{
    Entries().push_back({std::move(typeName), {}, std::move(rule)});
}

int64_t ContentRules::ReferencedComponent(const PreparedScene& plan, const PlanComponent& from, const nlohmann::json& ref)
{
    // A local reference is [object, component]: the object relative to the component's base,
    // the component counted from 1 (0 is the transform, -1 the object itself).
    if (!ref.is_array() || ref.size() != 2 || !ref[0].is_number_integer() || !ref[1].is_number_integer()) return -1;
    const int64_t object = ref[0].get<int64_t>() + from.refBase;
    const int64_t component = ref[1].get<int64_t>();
    if (object < 0 || object >= static_cast<int64_t>(plan.objects.size()) || component < 1) return -1;
    const PlanObject& o = plan.objects[static_cast<size_t>(object)];
    if (component > o.componentCount) return -1;
    return static_cast<int64_t>(o.firstComponent) + component - 1;
}

const nlohmann::json* ContentRules::Field(const PlanComponent& component, std::string_view field)
{
    if (!component.fields) return nullptr;
    for (const PlanField& f : *component.fields)
        if (f.field && f.field->name == field) return &f.value;
    return nullptr;
}

double ContentRules::Number(const PlanComponent& component, std::string_view field, double fallback)
{
    const nlohmann::json* v = Field(component, field);
    return v && v->is_number() ? v->get<double>() : fallback;
}

int ContentRules::Check(const PreparedScene& plan)
{
    int errors = 0;
    for (size_t o = 0; o < plan.objects.size(); ++o) {
        const PlanObject& object = plan.objects[o];
        for (uint32_t c = object.firstComponent; c < object.firstComponent + object.componentCount && c < plan.components.size(); ++c) {
            const PlanComponent& component = plan.components[c];
            if (!component.type) continue;
            for (const Entry& e : Entries()) {
                const TypeInfo* judged = TypeRegistry::FindByName(e.typeName);
                if (!judged || !component.type->IsA(*judged)) continue;
                std::vector<Finding> findings;
                if (e.rule) e.rule(component, findings);
                else e.planRule(plan, c, findings);
                for (const Finding& f : findings) {
                    const std::string line = plan.path + ": object \"" + ObjectPath(plan, static_cast<int32_t>(o)) +
                                             "\" component " + component.type->name + " field \"" + f.field + "\": " + f.text;
                    if (f.error) {
                        Log::Error(line);
                        ++errors;
                    } else {
                        Log::Warning(line);
                    }
                }
            }
        }
    }
    return errors;
}

} // namespace engine
