#pragma once
// The methods an animation event may call, registered by name beside each component class:
//   ENGINE_ANIMATION_EVENTS(Cell44AnimationSoundEvent, Blink)
// A registered method takes no argument or one AnimationEvent (for its parameters).

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/data/TypeRegistry.h" // the FOR_EACH helper behind the macro

namespace engine {

class Component;

// One event key of a clip: when, which method, and the values handed to it.
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    float floatParameter = 0.0f;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationEvents {
public:
    using Invoker = std::function<bool(Component&, const AnimationEvent&)>; // false: not this type
    static void Register(std::string method, Invoker invoker);
    // Calls the named method on every component of the animator's object that has it; false
    // when none has.
    static bool Send(Component& animator, const AnimationEvent& event);

    template <class T, class M>
    static bool RegisterMethod(const char* name, M method)
    {
        Register(name, [method](Component& c, const AnimationEvent& e) {
            T* self = dynamic_cast<T*>(&c);
            if (!self) return false;
            if constexpr (std::is_invocable_v<M, T*, const AnimationEvent&>) (self->*method)(e);
            else (self->*method)();
            return true;
        });
        return true;
    }
};

} // namespace engine

#define ENGINE_ANIMATION_EVENT_ONE(Type, method) \
    ::engine::AnimationEvents::RegisterMethod<Type>(#method, &Type::method),
#define ENGINE_ANIMATION_EVENTS(Type, ...)                                                            \
    static const bool ENGINE_DATA_CONCAT(engineAnimationEvents_, __LINE__)[] = {                       \
        ENGINE_DATA_FOR_EACH(ENGINE_ANIMATION_EVENT_ONE, Type, __VA_ARGS__)};
