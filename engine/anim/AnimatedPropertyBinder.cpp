#include "engine/anim/AnimatedPropertyBinder.h"

#include <map>

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<AnimatedPropertyBinder>, std::less<>>& Binders()
{
    static std::map<std::string, std::shared_ptr<AnimatedPropertyBinder>, std::less<>> binders;
    return binders;
}
} // namespace

void AnimatedPropertyBinder::Register(std::string kind, std::shared_ptr<AnimatedPropertyBinder> binder)
{
    if (binder) Binders()[std::move(kind)] = std::move(binder);
    else Binders().erase(kind);
}

AnimatedPropertyBinder* AnimatedPropertyBinder::Find(std::string_view kind)
{
    auto it = Binders().find(kind);
    return it == Binders().end() ? nullptr : it->second.get();
}

} // namespace engine
