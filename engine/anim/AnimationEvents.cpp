#include "engine/anim/AnimationEvents.h"

#include <map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

namespace {
std::multimap<std::string, AnimationEvents::Invoker, std::less<>>& Methods()
{
    static std::multimap<std::string, AnimationEvents::Invoker, std::less<>> methods;
    return methods;
}
} // namespace

void AnimationEvents::Register(std::string method, Invoker invoker) { Methods().emplace(std::move(method), std::move(invoker)); }

bool AnimationEvents::Send(Component& animator, const AnimationEvent& event)
{
    auto [first, last] = Methods().equal_range(event.functionName);
    if (first == last) return false;
    bool called = false;
    // A snapshot: a method may add or remove components.
    for (Component* c : animator.sceneObject()->GetComponents<Component>()) {
        for (auto it = first; it != last; ++it) called = it->second(*c, event) || called;
    }
    return called;
}

} // namespace engine
