#pragma once
// Which trigger and collision hooks a component's class overrides. A hook left as Component's
// own does nothing, so the physics step builds and delivers a callback only where one is heard.

#include <cstdint>

namespace engine {

class Component;

namespace detail {

enum ContactHook : uint8_t {
    kTriggerEnter = 1 << 0,
    kTriggerStay = 1 << 1,
    kTriggerExit = 1 << 2,
    kCollisionEnter = 1 << 3,
    kCollisionStay = 1 << 4,
    kCollisionExit = 1 << 5,
    kTriggerHooks = kTriggerEnter | kTriggerStay | kTriggerExit,
    kCollisionHooks = kCollisionEnter | kCollisionStay | kCollisionExit,
    kAllContactHooks = kTriggerHooks | kCollisionHooks,
};

// The hooks `c`'s class (or a base between it and Component) overrides; every hook where the
// compiler's layout of virtual tables is not known.
uint8_t OverriddenContactHooks(const Component& c);

} // namespace detail
} // namespace engine
