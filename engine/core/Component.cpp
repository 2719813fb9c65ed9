#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"

namespace engine {

Component::~Component()
{
    StructureChanged();
    for (RoutineHandle h : routines_) RoutineScheduler::Instance().Stop(h);
}

Transform& Component::transform() const { return object_->transform(); }
const std::string& Component::name() const { return object_->name; }
const std::string& Component::tag() const { return object_->tag; }
bool Component::CompareTag(std::string_view t) const { return object_->tag == t; }

void Component::SetEnabled(bool value)
{
    if (enabled_ == value) return;
    enabled_ = value;
    if (value) Lifecycle::ActivateComponent(*this);
    else Lifecycle::DeactivateComponent(*this, false); // routines go on, as engine users expect
}

RoutineHandle Component::StartRoutine(Routine routine)
{
    if (!object_ || !object_->activeInHierarchy()) {
        Log::Warning("routine not started: \"", name(), "\" is inactive (", typeName(), ")");
        return {};
    }
    if (routines_.size() >= 16) std::erase_if(routines_, [](RoutineHandle h) { return !h.IsRunning(); });
    const RoutineHandle h = RoutineScheduler::Instance().Start(std::move(routine), this);
    if (h.IsRunning()) routines_.push_back(h);
    return h;
}

void Component::StopRoutine(RoutineHandle handle) { RoutineScheduler::Instance().Stop(handle); }

void Component::StopAllRoutines()
{
    std::vector<RoutineHandle> list;
    list.swap(routines_);
    for (RoutineHandle h : list) RoutineScheduler::Instance().Stop(h);
}

std::string Component::typeName() const
{
    if (registeredTypeName)
        if (const std::string* n = registeredTypeName(typeid(*this))) return *n;
    return typeid(*this).name();
}

} // namespace engine
